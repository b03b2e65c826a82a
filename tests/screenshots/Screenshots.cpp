// Draws each window of the window run, filled as a user sees it, into docs/screenshots/ (or the
// folder given as the first argument). Run under a real X server (scripts/screenshots.sh uses Xvfb)
// so fonts and styles are those of a desktop.
#include "app/UDebugHelper.h"
#include "app/ULog.h"
#include "app/ULogger.h"
#include "cmdline/UBatchFileCreator.h"
#include "cmdline/ULogonBatchFileCreator.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "platform/ssh/USSHServerKey.h"
#include "support/TestSqlServer.h"
#include "support/gui/LogonWindowInput.h"
#include "support/gui/TestApplication.h"
#include "ui/UAboutDlg.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UExceptionReportDlg.h"
#include "ui/ULogForm.h"
#include "ui/UMainForm.h"
#include "ui/USSHHostKeyDlg.h"
#include "ui/UStartTaskDlg.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class TScreenshots {
public:
    explicit TScreenshots(QString folder) : Folder(std::move(folder)) { QDir().mkpath(Folder); }

    void Save(QWidget* window, const QString& name) {
        window->show();
        window->raise();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QString file = Folder + "/" + name + ".png";
        if (!window->grab().save(file))
            std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
        else
            std::printf("%s\n", file.toUtf8().constData());
    }

private:
    QString Folder;
};

void ExpandAll(QTreeWidget* tree) {
    tree->expandAll();
}

std::string MakeTargetFile(const fs::path& folder) {
    std::string file = (folder / "shop.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE Customers (CustomerId INTEGER PRIMARY KEY, Name TEXT);"
                 "CREATE TABLE Orders (OrderId INTEGER PRIMARY KEY, CustomerId INTEGER, Placed TEXT);"
                 "CREATE VIEW RecentOrders AS SELECT * FROM Orders",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
}

int Run(const QString& folder) {
    TScreenshots shots(folder);
    test::TestSqlServer server;
    fs::path scratch = fs::temp_directory_path() / ("zandolin-screenshots-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    test::TTestZandolin app;

    // The logon dialog as a user fills it, each side connected through its own window.
    TDBToDBLogonForm logon(app.GetSourceDBObjectFactory(), app.GetDestDBObjectFactory());
    auto* pages = logon.findChild<QTabWidget*>();
    auto* source = logon.findChild<QWidget*>("MsSqlLogonForm");
    test::TypeMsSqlLogon(source, {server.Port(), server.User(), server.Password(), server.Database()});
    test::ClickConnect(source);
    shots.Save(&logon, "logon-source");
    pages->setCurrentIndex(1);
    auto* target = logon.findChild<QWidget*>("SqliteLogonForm");
    test::TypeSqliteLogon(target, MakeTargetFile(scratch));
    test::ClickConnect(target);
    shots.Save(&logon, "logon-target");
    logon.hide();

    TMainForm mainForm(app);
    mainForm.LogonOnFirstShow = false;
    mainForm.resize(1100, 700);
    mainForm.show();
    // Both sides are connected: the logon dialog's Ok closes it.
    test::AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    mainForm.Logon();
    ExpandAll(mainForm.findChild<QTreeWidget*>("tvSourceDB"));
    shots.Save(&mainForm, "main-window");

    TStartTaskDlg start({[](auto) {}, [](auto) {}, [](auto, const QString&) {}}, &mainForm);
    shots.Save(&start, "start-dialog");
    start.hide();

    TLogForm log(&mainForm);
    shots.Save(&log, "log");
    log.hide();

    TAboutDlg about(&mainForm);
    shots.Save(&about, "about");
    about.hide();

    TExceptionReportDlg report(&mainForm, "Can not via ini login database shop. Login failed for user 'sa'.",
                               app.GetSystemInfo());
    shots.Save(&report, "exception-report");
    report.hide();

    std::unique_ptr<TBatchFileDialog> batch = app.GetLogonBatchFileCreator()->CreateDialog();
    batch->PresetFromSessionFile((scratch / "nightly.ula").string());
    if (auto* window = dynamic_cast<QWidget*>(batch.get())) {
        shots.Save(window, "create-batch-file");
        window->hide();
    }

    TSSHServerKey key{"db-gateway.example.org",
                      22,
                      "ssh-ed25519",
                      "SHA256:3mZkq1pX6w0vYb7Vt2cN8rJ5hL4gF9dS1aQ0eW7yU2I",
                      256,
                      ""};
    key.Question = ServerKeyQuestion(key);
    TSSHHostKeyDlg hostKey(key, &mainForm);
    shots.Save(&hostKey, "ssh-host-key");
    hostKey.hide();

    fs::remove_all(scratch);
    return 0;
}

} // namespace
} // namespace zandolin

int main(int argc, char** argv) {
    zandolin::TLog::GetLogger();
    zandolin::TDebugHelper::Start();
    QApplication application(argc, argv);
    QString folder = argc > 1 ? argv[1] : QString(ZANDOLIN_SOURCE_DIR) + "/docs/screenshots";
    int result = zandolin::Run(folder);
    zandolin::TDebugHelper::Stop();
    return result;
}
