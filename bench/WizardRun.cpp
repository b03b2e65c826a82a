// A table conversion run from the "Table To Table" wizard, through its pages' own controls as a
// user's clicks would: its speed, the longest pause of the event loop while it runs, and the session
// it saves for the command line to run the same conversion.
//
//   zandolin-bench-wizard PORT USER PASSWORD DATABASE TABLE SQLITE_FILE SESSION_FILE LOG_FILE
//
// The destination table is created in SQLITE_FILE from the source table beforehand, as the target
// page's "New..." creates it (not measured). Prints "rows seconds rows/s longest-pause-ms peak-MB".
#include "PauseMeter.h"
#include "app/UZandolin.h"
#include "app/UZandolinClassInit.h"
#include "base/UDebugHelper.h"
#include "base/ULog.h"
#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "schema/UCreateDestTableCommand.h"
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"
#include "ui/UGuiApplication.h"
#include "ui/UWindowRun.h"
#include "wizard/UConvertWizard.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace zandolin {
namespace {

// Fields are filled in command-line order by the aggregate initialisation in main.
struct TArguments {
    std::string Port, User, Password, Database, Table, SqliteFile, SessionFile, LogFile;
};

void LogonBothSides(TZandolin& app, const TArguments& args) {
    app.GetSourceDBObjectFactory()->GetLogon()->LogonByCmd(
        TStringList{"mssql_server=127.0.0.1", "mssql_port=" + args.Port, "mssql_database=" + args.Database,
                    "mssql_username=" + args.User, "mssql_password=" + args.Password, "mssql_auth=server"});
    TDBLogon* target = app.GetDestDBObjectFactory()->GetLogon();
    // This is set before the logon, so a SQLITE_FILE that does not exist yet is created rather
    // than refused.
    target->SetCreatesMissingDatabase(true);
    target->LogonByCmd(TStringList{"sqlite_database=" + args.SqliteFile});
    // The result of LogonByCmd is not checked, so both sides are checked here through IsConnected.
    if (!app.GetSourceDBObjectFactory()->GetLogon()->IsConnected() || !target->IsConnected())
        throw std::runtime_error("the logon failed");
}

// Runs after the logon and before the wizard starts, so the target page already lists a table with
// the source's name.
void CreateDestTable(TZandolin& app, const std::string& table) {
    TDBObjectFactory& source = *app.GetSourceDBObjectFactory();
    TDBObjectFactory& dest = *app.GetDestDBObjectFactory();
    // The command reads the source table's structure from the source dictionary. It creates the
    // table under the empty schema on the destination, with the source schema fixed to "dbo".
    TCreateDestTableCommand create(dest, source.GetDictionary());
    create.CreateFromSourceTable(source.GetDictionary()->GetConnectionProviderName(), "dbo", table,
                                 dest.GetDictionary()->GetConnectionProviderName(), "", table);
}

// Gives -1 when the file cannot be opened, the statement cannot be prepared or no row comes back.
// Opening read-only means a missing file is not created.
int64_t RowCount(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, ("select count(*) from \"" + table + "\"").c_str(), -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    // Both calls are harmless when given null, so they also run on the failure paths.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// `page` is an index into Pages(): 0 is the source page, 1 the target, 2 the page that holds the
// log file, and 3 the page with Save Session.
template <class T> T& Control(const T1To1Wizard& wizard, int page, const char* name) {
    T* control = wizard.Pages()[page]->findChild<T*>(name);
    if (!control)
        throw std::runtime_error(std::string("no control ") + name);
    return *control;
}

void Choose(QComboBox& combo, const std::string& text) {
    // findText matches exactly and case-sensitively by default, so "DBO" would not select "dbo".
    const int index = combo.findText(QString::fromStdString(text));
    if (index < 0)
        throw std::runtime_error("not offered: " + text);
    combo.setCurrentIndex(index);
}

void Click(const T1To1Wizard& wizard, int page, const char* button) {
    // The click is delivered synchronously, so whatever the button starts has finished handling
    // the click when this returns.
    QTest::mouseClick(&Control<QPushButton>(wizard, page, button), Qt::LeftButton);
}

void ExpectPage(const T1To1Wizard& wizard, int page) {
    if (wizard.VisiblePage() != wizard.Pages()[page].get())
        throw std::runtime_error("the wizard did not reach page " + std::to_string(page + 1));
}

// "Save Session" of the convert page, its dialog answered with the file name.
void SaveSession(const T1To1Wizard& wizard, const std::string& file) {
    // The answer is registered before the click, because the dialog opens inside the click.
    test::AnswerNextModal([file](QWidget* dialog) {
        dialog->findChild<TFileNameEdit*>("edtFileName")->SetFileName(QString::fromStdString(file));
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
    });
    Click(wizard, 3, "btnSaveConfig");
}

int Run(const TArguments& args) {
    RegisterZandolinClasses();
    InstallWindowRun();
    TZandolin* app = TZandolin::Instance({});
    TGuiApplication gui(*app);
    // Both logons and the table creation run before the wizard exists, and none of them is
    // measured.
    LogonBothSides(*app, args);
    CreateDestTable(*app, args.Table);

    T1To1Wizard wizard("TableToTable");
    wizard.Start();
    Choose(Control<QComboBox>(wizard, 0, "cbbSourceSchema"), "dbo");
    Choose(Control<QComboBox>(wizard, 0, "cbbSourceTable"), args.Table);
    Click(wizard, 0, "btnNext");
    ExpectPage(wizard, 1);
    // The wizard must pick the same-named table by itself. Otherwise the conversion would write
    // elsewhere and the row count below would be meaningless.
    if (Control<QComboBox>(wizard, 1, "cbbDestTable").currentText().toStdString() != args.Table)
        throw std::runtime_error("the target page did not choose the table of the same name");
    Click(wizard, 1, "btnNext");
    ExpectPage(wizard, 2);
    // With the log file set, the next click on this page runs the conversion.
    Control<TFileNameEdit>(wizard, 2, "edtLogFile").SetFileName(QString::fromStdString(args.LogFile));

    // The run happens inside the click; the meter's timer is served only when the run serves events.
    bench::TPauseMeter meter;
    QElapsedTimer clock;
    meter.Start();
    clock.start();
    Click(wizard, 2, "btnNext");
    // The time is read before meter.Stop, so stopping the meter is not part of the conversion
    // time. The pause still includes the interval up to the stop.
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double pause = meter.Stop();
    ExpectPage(wizard, 3);

    SaveSession(wizard, args.SessionFile);
    if (!std::filesystem::exists(args.SessionFile))
        throw std::runtime_error("the session was not saved");
    const int64_t rows = RowCount(args.SqliteFile, args.Table);
    // Catches both a failed count (-1) and an empty destination table.
    if (rows <= 0)
        throw std::runtime_error("no rows were converted");

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MB. For example, 1000000 rows
    // in 4.000 s print a rate of 250000.
    std::printf("%lld %.3f %.0f %.1f %.1f\n", static_cast<long long>(rows), seconds,
                static_cast<double>(rows) / seconds, pause * 1000.0,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

} // namespace
} // namespace zandolin

int main(int argc, char** argv) {
    // Exactly eight arguments are required. A wrong count exits with 2, and an exception from Run
    // exits with 1.
    if (argc != 9) {
        std::fprintf(stderr,
                     "usage: %s PORT USER PASSWORD DATABASE TABLE SQLITE_FILE SESSION_FILE LOG_FILE\n",
                     argv[0]);
        return 2;
    }
    zandolin::TLog::GetLogger();
    zandolin::TDebugHelper::Start();
    try {
        return zandolin::Run({argv[1], argv[2], argv[3], argv[4], argv[5], argv[6], argv[7], argv[8]});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandolin-bench-wizard: %s\n", e.what());
        return 1;
    }
}
