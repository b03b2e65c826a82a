/*
 * Joins a line edit and a browse button into one file-name field. Typing re-emits the edit's
 * textChanged as FileNameChanged. Browse opens a modal QFileDialog whose chosen file is written
 * back into the edit, which emits the signal again. The dialog's mode, filter, title and default
 * suffix come from the setters, so they must be set before the button is used.
 */
#include "ui/UFileNameEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace zandolin {

TFileNameEdit::TFileNameEdit(QWidget* parent)
    : QWidget(parent), Edit(new QLineEdit(this)), Browse(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Edit, 1);
    layout->addWidget(Browse);
    Edit->setObjectName("edit");
    Browse->setObjectName("browse");
    Browse->setText("...");
    Browse->setToolTip("Browse");
    Browse->setAccessibleName("Browse");
    // Focus given to the field, by Tab or by a label's buddy, goes on to the line edit.
    setFocusProxy(Edit);
    setFocusPolicy(Qt::StrongFocus);
    connect(Edit, &QLineEdit::textChanged, this, &TFileNameEdit::FileNameChanged);
    connect(Browse, &QToolButton::clicked, this, &TFileNameEdit::BrowseClicked);
}

void TFileNameEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An accessible name set earlier, by code or by a previous show, is kept; otherwise the first
    // label in the window whose buddy is this field supplies it.
    if (!Edit->accessibleName().isEmpty())
        return;
    for (QLabel* label : window()->findChildren<QLabel*>())
        if (label->buddy() == this) {
            // Example: the label text "&Database file:" becomes "Database file".
            QString name = label->text().remove('&').trimmed();
            if (name.endsWith(':'))
                name.chop(1);
            Edit->setAccessibleName(name);
            break;
        }
}

QString TFileNameEdit::FileName() const {
    return Edit->text();
}

void TFileNameEdit::SetFileName(const QString& fileName) {
    Edit->setText(fileName);
}

QString TFileNameEdit::WithDefaultExt(const QString& fileName) const {
    // Example: with DefaultExt "db", "data" becomes "data.db", while "data.sqlite" and an empty
    // name come back unchanged.
    if (fileName.isEmpty() || DefaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + "." + DefaultExt;
}

void TFileNameEdit::BrowseClicked() {
    QFileDialog dialog(this, DialogTitle, QFileInfo(FileName()).path(), Filter);
    dialog.setAcceptMode(DialogKind == dkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save dialog accepts a file that does not exist yet; an open dialog accepts only an
    // existing one.
    dialog.setFileMode(DialogKind == dkSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName().isEmpty())
        dialog.selectFile(FileName());
    // Cancel leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SetFileName(dialog.selectedFiles().first());
}

} // namespace zandolin
