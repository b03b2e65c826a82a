/*
 * A dialog that shows a tab's current name as selectable text above an edit field prefilled with
 * that name. After exec returns Accepted, the caller reads the entered name through NewName.
 */
#include "ui/UTabRenameDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zandolin {

TTabRenameDlg::TTabRenameDlg(const QString& currentName, QWidget* parent)
    : QDialog(parent), edtNewName(new QLineEdit(currentName, this)) {
    setObjectName("TTabRenameDlg");
    setWindowTitle("Rename Tab Name");
    edtNewName->setObjectName("edtNewName");
    // Selecting the whole name means the first keystroke replaces it instead of appending to it.
    edtNewName->selectAll();

    auto* current = new QLabel(currentName, this);
    current->setObjectName("lblCurrentName");
    current->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* newLabel = new QLabel("&New Tab name: ", this);
    // With the edit field as buddy, the &N mnemonic (Alt+N) moves focus to it.
    newLabel->setBuddy(edtNewName);

    auto* form = new QFormLayout;
    form->addRow("Current Tab name: ", current);
    form->addRow(newLabel, edtNewName);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

// Returns the text exactly as typed, untrimmed and unchecked, so it may be empty or equal to the
// current name.
QString TTabRenameDlg::NewName() const {
    return edtNewName->text();
}

} // namespace zandolin
