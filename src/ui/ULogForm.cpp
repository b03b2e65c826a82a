/*
 * Shows a modal, read-only dialog holding a snapshot of the in-memory debug log, taken when the
 * dialog is built, so lines logged later do not appear in it. The constructor fills the text,
 * turns each "\r\n" into "\n" and scrolls to the end. ShowLog builds one dialog and runs it until
 * the user closes it.
 */
#include "ui/ULogForm.h"

#include "base/UDebugHelper.h"
#include "ui/UHelp.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zandolin {

TLogForm::TLogForm(QWidget* parent) : QDialog(parent), memLog(new QPlainTextEdit(this)) {
    setObjectName("TLogForm");
    setWindowTitle("Log");
    resize(820, 520);

    memLog->setObjectName("memLog");
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The log keeps the "\r\n" line ends of the log files; the editor would show the "\r".
    memLog->setPlainText(QString::fromStdString(TDebugHelper::GetLogText()).replace("\r\n", "\n"));
    memLog->verticalScrollBar()->setValue(memLog->verticalScrollBar()->maximum()); // newest lines

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memLog);
    layout->addWidget(buttons);
    InstallHelpKey(this, "log.html");
}

void TLogForm::ShowLog(QWidget* parent) {
    // The dialog lives on the stack, so each call takes a fresh snapshot and frees the dialog when
    // exec returns.
    TLogForm form(parent);
    form.exec();
}

} // namespace zandolin
