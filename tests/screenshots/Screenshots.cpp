// Draws each window of the window run, filled as a user sees it, into docs/screenshots/ (or the
// folder given as the first argument). Run under a real X server (scripts/screenshots.sh uses Xvfb)
// so fonts and styles are those of a desktop.
#include "ScreenshotContext.h"
#include "base/UDebugHelper.h"
#include "base/ULog.h"
#include "support/TestSqlServer.h"
#include "support/gui/LogonWindowInput.h"
#include "support/gui/TestApplication.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UMainForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace zandolin {

TScreenshots::TScreenshots(QString folder) : Folder(std::move(folder)) {
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // reruns write into the same folder.
    QDir().mkpath(Folder);
}

void TScreenshots::Save(QWidget* window, const QString& name) {
    // Showing and raising before the event rounds gives the window its layout and a paint, so grab
    // captures what a user would see.
    window->show();
    window->raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The file is <folder>/<name>.png, so saving twice under one name keeps only the later
    // picture.
    QString file = Folder + "/" + name + ".png";
    // A failed write is only reported on stderr; the run goes on, and Run still returns 0.
    if (!window->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
    else
        std::printf("%s\n", file.toUtf8().constData());
}

namespace {

namespace fs = std::filesystem;

std::string MakeTargetFile(const fs::path& folder) {
    // Two tables and a view give the target tree something to show. The file sits in the scratch
    // folder that Run deletes at the end.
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

// The logon dialog as a user fills it, each side connected through its own window.
void DrawLogon(TScreenshots& shots, test::TTestZandolin& app, const test::TestSqlServer& server,
               const std::string& targetFile) {
    TDBToDBLogonForm logon(app.GetSourceDBObjectFactory(), app.GetDestDBObjectFactory());
    auto* pages = logon.findChild<QTabWidget*>();
    auto* source = logon.findChild<QWidget*>("MsSqlLogonForm");
    test::TypeMsSqlLogon(source, {server.Port(), server.User(), server.Password(), server.Database()});
    test::ClickConnect(source);
    shots.Save(&logon, "logon-source");
    // The SQLite form is typed only after switching to tab index 1, so the second picture shows
    // that page with its connection made.
    pages->setCurrentIndex(1);
    auto* target = logon.findChild<QWidget*>("SqliteLogonForm");
    test::TypeSqliteLogon(target, targetFile);
    test::ClickConnect(target);
    shots.Save(&logon, "logon-target");
    logon.hide();
}

int Run(const QString& folder) {
    TScreenshots shots(folder);
    test::TestSqlServer server;
    // The process id in the folder name keeps two runs started at the same time from sharing
    // scratch files.
    fs::path scratch = fs::temp_directory_path() / ("zandolin-screenshots-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    test::TTestZandolin app;
    std::string targetFile = MakeTargetFile(scratch);
    DrawLogon(shots, app, server, targetFile);

    TMainForm mainForm(app);
    // With LogonOnFirstShow off, show does not open the logon dialog by itself. Logon is called
    // explicitly below, once its modal answer is queued.
    mainForm.LogonOnFirstShow = false;
    mainForm.resize(1100, 700);
    mainForm.show();
    // Both sides are connected: the logon dialog's Ok closes it.
    test::AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    mainForm.Logon();

    // The context holds references to locals of Run, so it is valid only while Run is executing
    // the groups.
    TScreenshotContext context{shots, server, app, mainForm, scratch, targetFile};
    DrawWindowRun(context);
    DrawDatabaseTools(context);
    DrawSqlWindow(context);
    DrawTasks(context);
    DrawWizards(context);
    // The scratch folder, with the target file and every group's scratch files, is removed only
    // after all groups have drawn.
    fs::remove_all(scratch);
    return 0;
}

} // namespace
} // namespace zandolin

int main(int argc, char** argv) {
    zandolin::TLog::GetLogger();
    // The debug helper is started before the QApplication exists and stopped after Run has
    // returned.
    zandolin::TDebugHelper::Start();
    QApplication application(argc, argv);
    // With no argument, pictures go to docs/screenshots under the source tree path compiled in as
    // ZANDOLIN_SOURCE_DIR.
    QString folder = argc > 1 ? argv[1] : QString(ZANDOLIN_SOURCE_DIR) + "/docs/screenshots";
    int result = zandolin::Run(folder);
    zandolin::TDebugHelper::Stop();
    return result;
}
