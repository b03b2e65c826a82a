/*
 * A read-only dialog that shows a text in the system's fixed-width font and has a single Close
 * button; the caller supplies the text and runs the dialog.
 */
#include "ui/UTextViewForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zandolin {

TTextViewForm::TTextViewForm(const QString& text, QWidget* parent) : QDialog(parent) {
    setObjectName("TextViewForm");
    setWindowTitle("Text");
    auto* memo = new QPlainTextEdit(text, this);
    memo->setObjectName("memText");
    memo->setReadOnly(true);
    // A fixed-width font keeps columns of the text lined up.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo);
    layout->addWidget(buttons);
    resize(640, 420);
}

} // namespace zandolin
