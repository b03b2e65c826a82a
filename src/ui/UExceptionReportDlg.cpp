/*
 * Builds the modal error report. It holds a read-only message pane, a shorter system-information
 * pane, an optional clickable path of the exception log, and Copy and Close buttons. Both texts
 * are converted from UTF-8 once in the constructor and kept as members, so the panes and
 * ReportText show the same text. Show creates the dialog over the active window and blocks until
 * it closes; Copy puts ReportText on the clipboard.
 */
#include "ui/UExceptionReportDlg.h"

#include "base/UApp.h"
#include "ui/UDesktop.h"
#include "ui/UHelp.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// The size is passed explicitly, so the view need not end in a null character.
QString FromText(std::string_view text) {
    // The system information is joined by "\r\n"; the editors would show the "\r".
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n");
}

QPlainTextEdit* NewMemo(QWidget* parent, const char* name, const QString& text) {
    auto* memo = new QPlainTextEdit(text, parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // A fixed-width font keeps text that is laid out in columns aligned.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return memo;
}

// The buddy lets the label's & mnemonic move the focus to that pane.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

QLabel* NewExceptionLogLabel(QWidget* parent, const QString& fileName) {
    // The href is the fully encoded file URL, while the visible text is the path escaped for HTML,
    // so a path containing < or & shows as written.
    const QString link =
        QString("<a href=\"%1\">%2</a>")
            .arg(QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded), fileName.toHtmlEscaped());
    QLabel* label = NewLabel(parent, "lblExceptionLog", "Errors of this run are also written to " + link);
    // TextBrowserInteraction makes the link clickable and reachable by keyboard; its activation is
    // routed to OpenWithDesktop.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setWordWrap(true);
    QObject::connect(label, &QLabel::linkActivated, [](const QString& url) { OpenWithDesktop(QUrl(url)); });
    return label;
}

} // namespace

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent, std::string_view message,
                                         const std::string& systemInfo)
    : QDialog(parent), Message(FromText(message)), SystemInfo(FromText(systemInfo)),
      ExceptionLog(QString::fromStdString(TApp::ExceptionLogFileName())) {
    setObjectName("TExceptionReportDlg");
    setWindowTitle("Zandolin - Error");
    resize(640, 440);

    auto* icon = NewLabel(this, "imgError", {});
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    QPlainTextEdit* memMessage = NewMemo(this, "memMessage", Message);
    QPlainTextEdit* memSystemInfo = NewMemo(this, "memSystemInfo", SystemInfo);
    // Capped at 110 pixels, so the message pane, which has stretch 1, takes the extra height.
    memSystemInfo->setMaximumHeight(110);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* btnCopy = buttons->addButton("&Copy", QDialogButtonBox::ActionRole);
    btnCopy->setObjectName("btnCopy");
    btnCopy->setToolTip("Copy the message and the system information, to paste into a report");
    QPushButton* btnClose = buttons->addButton(QDialogButtonBox::Close);
    btnClose->setObjectName("btnClose");
    btnClose->setDefault(true);
    connect(btnCopy, &QPushButton::clicked, this, &TExceptionReportDlg::CopyReport);
    // The Close button has the reject role, so its click arrives as rejected and closes the
    // dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* heading = new QHBoxLayout;
    heading->addWidget(icon, 0, Qt::AlignTop);
    heading->addWidget(NewLabel(this, "lblMessage", "An error occurred. The &message:", memMessage), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(memMessage, 1);
    layout->addWidget(NewLabel(this, "lblSystemInfo", "&System information:", memSystemInfo));
    layout->addWidget(memSystemInfo);
    // With an empty log name the link label is left out, as is the log line of ReportText.
    if (!ExceptionLog.isEmpty())
        layout->addWidget(NewExceptionLogLabel(this, ExceptionLog));
    layout->addWidget(buttons);
    // The focus starts on Close, the default button, so the report can be dismissed at once.
    btnClose->setFocus();
    InstallHelpKey(this, "exception_report.html");
}

void TExceptionReportDlg::Show(std::string_view message, const std::string& systemInfo) {
    // Without an active window the dialog has no parent.
    TExceptionReportDlg dialog(QApplication::activeWindow(), message, systemInfo);
    dialog.exec();
}

QString TExceptionReportDlg::ReportText() const {
    // Example: message "x" and system information "y" with log /tmp/e.log give
    // "x\n\ny\n\nException log: /tmp/e.log\n".
    QString text = Message + "\n\n" + SystemInfo + "\n";
    if (!ExceptionLog.isEmpty())
        text += "\nException log: " + ExceptionLog + "\n";
    return text;
}

void TExceptionReportDlg::CopyReport() {
    QApplication::clipboard()->setText(ReportText());
}

} // namespace zandolin
