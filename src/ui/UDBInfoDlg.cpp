/*
 * Shows read-only text describing the source and the target database, taken from the application
 * instance, with toolbar actions to copy it to the clipboard or close. The text is rebuilt in
 * showEvent each time the dialog appears, so it reflects the application's state at that moment.
 * Execute runs a modal instance that lives on the caller's stack.
 */
#include "ui/UDBInfoDlg.h"

#include "app/UDBConvertApp.h"
#include "ui/UHelp.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// An empty description yields an empty string, so a side with nothing to report leaves no heading;
// e.g. "[Source DB]" with "a\r\nb" gives "[Source DB]\na\nb\n\n".
QString Section(const char* heading, const std::string& description) {
    if (description.empty())
        return {};
    // The descriptions are joined by "\r\n"; the memo would show the "\r".
    return QString(heading) + "\n" + QString::fromStdString(description).replace("\r\n", "\n") + "\n\n";
}

} // namespace

TDBInfoDlg::TDBInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TDBInfoDlg");
    setWindowTitle("Database Information");
    resize(480, 320);

    auto* pages = new QTabWidget(this);
    pages->setObjectName("pcInfo");
    memInfo = new QPlainTextEdit(pages);
    memInfo->setObjectName("memInfo");
    memInfo->setReadOnly(true);
    memInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pages->addTab(memInfo, " &Info");

    auto* tools = new QToolBar(this);
    tools->setObjectName("tbButtons");
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The expanding spacer takes the free width and pushes Copy and Close to the right end of the
    // toolbar.
    auto* spacer = new QWidget(tools);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    QAction* copy = tools->addAction("C&opy", this, &TDBInfoDlg::CopyInfo);
    copy->setObjectName("actCopy");
    copy->setToolTip("Copy the information to the clipboard");
    QAction* close = tools->addAction("&Close", this, &QDialog::accept);
    close->setObjectName("actClose");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addWidget(tools);
    InstallHelpKey(this, "database_information.html");
}

void TDBInfoDlg::Execute(QWidget* parent) {
    TDBInfoDlg dialog(parent);
    dialog.exec();
}

QString TDBInfoDlg::InfoText() {
    const TDBConvertApp& app = TDBConvertApp::Instance();
    return Section("[Source DB]", app.GetSourceDBInfo()) + Section("[Target DB]", app.GetDestDBInfo());
}

void TDBInfoDlg::showEvent(QShowEvent* event) {
    memInfo->setPlainText(InfoText());
    QDialog::showEvent(event);
}

void TDBInfoDlg::CopyInfo() {
    // Copies what the memo shows, which is the text built at the last showEvent.
    QApplication::clipboard()->setText(memInfo->toPlainText());
}

} // namespace zandolin
