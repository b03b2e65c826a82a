// The batch wizards end to end against the test SQL Server into real SQLite files: "Tables To
// Tables" with tables to be created, names that need quoting and a destination that rejects a row,
// "Similar Tables To 1 Table", and what the command line makes of the sessions they save.
#include "base/UFolders.h"
#include "base/UMruList.h"
#include "e2e/E2ETestSupport.h"
#include "engine/UBadFileCreator.h"
#include "session/UConvertSession.h"
#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"
#include "ui/UMainActions.h"
#include "ui/UMainForm.h"
#include "ui/UStartTaskDlg.h"
#include "ui/wizard/WizardTestSupport.h"
#include "wizard/UConvertWizard.h"
#include "wizard/UGridBatchOutputer.h"
#include "wizard/UWizardPages.h"
#include "wizard/UWizardRunner.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::AnswerModalNamed;
using test::AnswerNextModal;
using test::Exec;
using test::MessageBoxText;
using test::Rows;

// Source tables for the batch runs. One name has a space, one has both quote kinds, and the rows
// carry non-ASCII text. Plain's 'DE' row is the one the target's CHECK refuses, and the two Sales
// tables share a layout so they can be merged into one table.
constexpr test::FixtureText Fixture{
    "CREATE TABLE dbo.[Order Lines] (LineId int NOT NULL PRIMARY KEY, Product nvarchar(40) NULL, Qty int "
    "NULL)\n"
    "INSERT INTO dbo.[Order Lines] (LineId, Product, Qty) VALUES (1, N'Crème brûlée', 2), (2, N'Café', "
    "NULL)\n"
    "CREATE TABLE dbo.[O'Brien \"Kunden\"] (Id int NOT NULL PRIMARY KEY, [Full Name] nvarchar(40) NULL)\n"
    "INSERT INTO dbo.[O'Brien \"Kunden\"] (Id, [Full Name]) VALUES (1, N'Zoë'), (2, N'山田 太郎')\n"
    "CREATE TABLE dbo.Plain (Id int NOT NULL PRIMARY KEY, Name nvarchar(20) NULL, Country char(2) NULL)\n"
    "INSERT INTO dbo.Plain (Id, Name, Country) VALUES (1, N'a', 'FR'), (2, N'b', 'DE'), (3, N'c', 'CH')\n"
    "CREATE TABLE dbo.Sales2023 (Id int NOT NULL PRIMARY KEY, Amount decimal(10,2) NULL)\n"
    "INSERT INTO dbo.Sales2023 (Id, Amount) VALUES (1, 10.50), (2, 20.00)\n"
    "CREATE TABLE dbo.Sales2024 (Id int NOT NULL PRIMARY KEY, Amount decimal(10,2) NULL)\n"
    "INSERT INTO dbo.Sales2024 (Id, Amount) VALUES (3, 30.25), (4, NULL)\n"};

// An existing destination with its columns in another order, a row of its own and a check that
// refuses one source row.
constexpr const char* PlainTable = "CREATE TABLE Plain (Name TEXT, Id INTEGER PRIMARY KEY, Country TEXT "
                                   "CHECK (Country <> 'DE')); INSERT INTO Plain VALUES ('kept', 100, 'XX')";
// An empty target for the tables-to-one-table run, whose Amount column takes both Sales tables.
constexpr const char* SalesTable = "CREATE TABLE Sales (Id INTEGER PRIMARY KEY, Amount NUMERIC)";

// Selected on the first page in several tests. Plain exists in the target, while the other two
// must be created.
const QStringList BatchTables{"Order Lines", "O'Brien \"Kunden\"", "Plain"};

// Runs the convert wizards page by page against one SQL Server shared by the whole suite and a
// fresh SQLite target for each test. The helpers address widgets by page index and object name, so
// a page index in a test depends on the wizard kind. For example, the run results are on page 4
// for TableSetToTableSet and on page 3 for TableSetToTable.
class BatchWizardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>(Fixture); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        // The folder name carries the process id, so separate test processes get separate folders.
        Folder = fs::temp_directory_path() / ("zandolin-batch-wizard-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        TargetFile = File("target.db");
        // Every test starts from the same target: Plain, with its own row and CHECK, and an empty
        // Sales.
        Exec(TargetFile, std::string(PlainTable) + ";" + SalesTable);
        App = std::make_unique<test::TTestZandolin>();
    }
    // Pending modal answers are dropped first, so none fires in a later test. The wizard is
    // released before the application it ran in, and the folder goes last, after everything that
    // may hold its files.
    void TearDown() override {
        test::StopAnsweringModals();
        Wizard.reset();
        App.reset();
        fs::remove_all(Folder);
    }

    std::string File(const std::string& name) const { return (Folder / name).string(); }
    // Both sides are logged on before the wizard is made, so its first page lists the given
    // server's tables.
    void StartWizard(const std::string& kind, const test::TestSqlServer& server = *Server) {
        App->LogonBothSides(server, TargetFile);
        Wizard = NewConvertWizard(kind);
        Wizard->Start();
    }
    TWizardDlg& Page(int index) const { return *Wizard->Pages()[index]; }
    // Records a failure for a missing child but still returns it, so one wrong name shows up as a
    // failure with the name in the message.
    template <class T> T* On(int page, const char* name) const {
        T* child = Page(page).findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(int page, const char* button) const {
        QTest::mouseClick(On<QPushButton>(page, button), Qt::LeftButton);
    }
    // The text of the message box that the action raises, answered with its default button.
    static QString MessageOf(const std::function<void()>& action) {
        QString text;
        AnswerNextModal([&text](QWidget* dialog) {
            text = MessageBoxText(dialog);
            static_cast<QDialog*>(dialog)->accept();
        });
        action();
        test::WaitFor([&text] { return !text.isEmpty(); });
        return text;
    }
    // Checks exactly the named source tables on the first page.
    void ChooseSourceTables(const QStringList& tables) const {
        // Column 1 holds the table name and column 0 its check box. Every row is set, so tables
        // not named are unchecked even if they were checked before.
        auto* grid = On<QTableWidget>(0, "grdTableList");
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->item(row, 0)->setCheckState(tables.contains(grid->item(row, 1)->text()) ? Qt::Checked
                                                                                          : Qt::Unchecked);
    }
    // A click on the choice's caption, as a user makes it.
    void ChooseImportType(const char* choice) const {
        auto* radio = On<QRadioButton>(1, choice);
        // Clicks 8 pixels in from the left at half height, inside the button's indicator and
        // caption rather than at its centre.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    QTableView* MapGrid() const { return On<QTableView>(2, "grdTables"); }
    // Finds the map grid's row by source name in column 1. Column 2 holds the target and column 3
    // the fields cell.
    int MapRow(const QString& source) const {
        QAbstractItemModel* model = MapGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 1).data().toString() == source)
                return row;
        // Returns row 0 after recording the failure, so the caller can carry on.
        ADD_FAILURE() << "no row of " << source.toStdString();
        return 0;
    }
    QString MappedTo(const QString& source) const {
        return MapGrid()->model()->index(MapRow(source), 2).data().toString();
    }
    void ClickFields(const QString& source) const {
        QTableView* grid = MapGrid();
        const QModelIndex cell = grid->model()->index(MapRow(source), 3);
        // Clicks the centre of the row's fields cell, the way a user opens the field map.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
    // The result of the pair of the source on the convert page: text, and its colour.
    std::pair<QString, QColor> Result(int page, const QString& source) const {
        // On the results grid, column 0 is the source, column 2 the status and column 3 the record
        // count. They are joined as "Success 2", and the colour comes from the status cell.
        QAbstractItemModel* results = On<QTableView>(page, "grdTables")->model();
        for (int row = 0; row < results->rowCount(); ++row)
            if (results->index(row, 0).data().toString() == source)
                return {results->index(row, 2).data().toString() + " " +
                            results->index(row, 3).data().toString(),
                        results->index(row, 2).data(Qt::ForegroundRole).value<QColor>()};
        // An empty pair when the source has no row, which then fails any comparison.
        return {};
    }
    // The session run by the executable into a fresh target made as the test's was.
    std::string RunFromCommandLine(const std::string& sessionFile, const std::string& select) const {
        // The command-line run gets a target made exactly like the wizard's, plus the logon keys
        // of the shared server, so its rows can be compared with the wizard's result.
        const std::string target = File("cmdline.db");
        fs::remove(target);
        Exec(target, std::string(PlainTable) + ";" + SalesTable);
        test::TStrings arguments{"session=" + sessionFile, "logfile=" + File("cmdline.log")};
        for (const std::string& key : test::LogonKeys(*Server, target))
            arguments.push_back(key);
        test::TRunResult run = test::RunZandolin(arguments);
        // Only the .ula sessions run here are the batch-tables ones, in which Plain's 'DE' row is
        // refused. The .uls Sales session refuses nothing, so it must exit with 0.
        EXPECT_EQ(run.ExitCode, sessionFile.ends_with(".ula") ? 1 : 0) << run.Err; // a row was refused
        return Rows(target, select);
    }
    static std::string FileText(const std::string& name) {
        std::stringstream text;
        text << std::ifstream(name).rdbuf();
        return text.str();
    }

    // Shared by the whole suite. It is made once in SetUpTestSuite and released in
    // TearDownTestSuite.
    static inline std::unique_ptr<test::TestSqlServer> Server;
    fs::path Folder;
    std::string TargetFile;
    std::unique_ptr<test::TTestZandolin> App;
    std::unique_ptr<TConvertWizard> Wizard;
};

// Reads the three batch targets as one list: each row is tagged with its table, and the Kunden
// table, having one column fewer, is padded with null so every select has four columns. Inside the
// SQL, the doubled quotes stand for the quotes in the table's name.
constexpr const char* BatchRows = "select 'lines', * from \"Order Lines\" union all "
                                  "select 'kunden', *, null from \"O'Brien \"\"Kunden\"\"\" union all "
                                  "select 'plain', * from Plain order by 1, 2, 3";

// Append, rather than the default Replace, keeps Plain's own 'kept' row. KeepNotNull is switched
// on here so that the saved session can be checked for it.
TEST_F(BatchWizardTest, TablesToTablesCreatesTheMissingTablesAndTheCommandLineDoesTheSame) {
    StartWizard("TableSetToTableSet");
    EXPECT_EQ(Page(0).windowTitle(), "Open Source");
    EXPECT_FALSE(On<QPushButton>(0, "btnBack")->isVisible()) << "the first page has no Back";
    // The tester checks the grid's model for consistency for as long as it lives, which is the
    // whole test.
    QAbstractItemModelTester sourceModel(On<QTableWidget>(0, "grdTableList")->model());
    ChooseSourceTables(BatchTables);
    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    EXPECT_EQ(Page(1).windowTitle(), "Target");
    auto* existing = On<QTableWidget>(1, "grdTableList");
    QAbstractItemModelTester existingModel(existing->model());
    EXPECT_FALSE(existing->findItems("Plain", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(On<QRadioButton>(1, "rbConvertTypeReplace")->isChecked());
    ChooseImportType("rbConvertTypeAppend");
    EXPECT_FALSE(On<QCheckBox>(1, "chkKeepNotNull")->isChecked());
    On<QCheckBox>(1, "chkKeepNotNull")->setChecked(true);

    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_EQ(Page(2).windowTitle(), "Map");
    QAbstractItemModelTester mapModel(MapGrid()->model());
    ASSERT_EQ(MapGrid()->model()->rowCount(), 3);
    EXPECT_EQ(MappedTo("Plain"), "Plain") << "a table of the same name is taken";
    EXPECT_EQ(MappedTo("Order Lines"), "To Be Created");
    EXPECT_EQ(MappedTo("O'Brien \"Kunden\""), "To Be Created");

    Click(2, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    EXPECT_EQ(Page(3).objectName(), "SimpleSummaryDlg");
    const QString summary = On<QPlainTextEdit>(3, "memSummary")->toPlainText();
    for (const char* line : {"Import Type : Append", "  Plain -> Plain", "  Order Lines -> To Be Created"})
        EXPECT_TRUE(summary.contains(line)) << line << " in " << summary.toStdString();
    On<TFileNameEdit>(3, "edtLogFile")->SetFileName(QString::fromStdString(File("run.log")));
    Click(3, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(4));
    EXPECT_EQ(On<QPushButton>(4, "btnView")->text(), "&View Last");
    QAbstractItemModelTester resultModel(On<QTableView>(4, "grdTables")->model());
    // Each created table gets both its rows. Plain is "Partly 2" because its CHECK refuses the
    // 'DE' row, so 2 + 2 + 2 = 6 records in all.
    EXPECT_EQ(Result(4, "Order Lines"), std::make_pair(QString("Success 2"), QColor(0, 128, 0)));
    EXPECT_EQ(Result(4, "O'Brien \"Kunden\""), std::make_pair(QString("Success 2"), QColor(0, 128, 0)));
    EXPECT_EQ(Result(4, "Plain"), std::make_pair(QString("Partly 2"), QColor(128, 0, 128)));
    EXPECT_EQ(On<QLabel>(4, "lblBatchPercent")->text(), "100 %");
    EXPECT_TRUE(On<QLabel>(4, "lblBatchNotify")->text().contains("Total Records: 6"))
        << On<QLabel>(4, "lblBatchNotify")->text().toStdString();

    // The rows follow the target's column order. Plain gives Name, Id, Country with b/DE missing
    // and 'kept' still there, and Kunden rows end in the null padding.
    const std::string converted = Rows(TargetFile, BatchRows);
    EXPECT_EQ(converted,
              "kunden|1|Zoë|NULL\nkunden|2|山田 太郎|NULL\nlines|1|Crème brûlée|2\nlines|2|Café|NULL\n"
              "plain|a|1|FR\nplain|c|3|CH\nplain|kept|100|XX\n");
    // The refused row goes into a bad-rows file named after the table and the target. If the check
    // fails, the lambda lists the documents folder so the file can be found.
    const std::string rejected = FileText(TBadFileCreator::FileNameFor("plain", TargetFile));
    EXPECT_NE(rejected.find("DE"), std::string::npos) << rejected << [] {
        std::string names;
        for (const auto& entry : fs::recursive_directory_iterator(GetDocumentsAppFolder()))
            names += entry.path().string() + "\n";
        return names;
    }();
    // After the run, the map shows the created table's real name instead of "To Be Created".
    EXPECT_EQ(MappedTo("Order Lines"), "Order Lines") << "the created table is named after the run";

    // The session file name contains a space. Saving it also puts it first in the recent-sessions
    // list for all-tables tasks.
    const std::string sessionFile = File("batch tables.ula");
    test::AnswerSaveSession(sessionFile);
    Click(4, "btnSaveConfig");
    ASSERT_TRUE(fs::exists(sessionFile));
    EXPECT_NE(FileText(sessionFile).find("KeepNotNull=1"), std::string::npos);
    EXPECT_EQ(TMruList::ReadItems(TStartTaskDlg::RecentSessionsKey(TStartTaskDlg::skAllTables)).front(),
              sessionFile);
    // The command line must produce the same rows and the same refused row in its own bad-rows
    // file. Both logs must carry the same totals: 3 tables, 2 succeeded, 1 partly and 6 records.
    EXPECT_EQ(RunFromCommandLine(sessionFile, BatchRows), converted);
    EXPECT_EQ(FileText(TBadFileCreator::FileNameFor("plain", File("cmdline.db"))), rejected);
    for (const char* line :
         {"Total 3 tables", "Succeeded 2 tables", "Failed (partly) 1 tables", "Total Convert Records: 6"}) {
        EXPECT_NE(FileText(File("run.log")).find(line), std::string::npos) << line;
        EXPECT_NE(FileText(File("cmdline.log")).find(line), std::string::npos) << line;
    }

    // Reopening the session lands on the summary. Going back, the Kunden pair is mapped to its own
    // name, since the run created that table, and the target page again shows Append with
    // KeepNotNull.
    Wizard = NewConvertWizard("TableSetToTableSet");
    Wizard->OpenSession(sessionFile);
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3)) << "a saved session opens on its summary";
    EXPECT_TRUE(On<QPlainTextEdit>(3, "memSummary")->toPlainText().startsWith("From : "));
    Click(3, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    ASSERT_EQ(MapGrid()->model()->rowCount(), 3);
    EXPECT_EQ(MappedTo("O'Brien \"Kunden\""), "O'Brien \"Kunden\"");
    Click(2, "btnBack");
    EXPECT_TRUE(On<QRadioButton>(1, "rbConvertTypeAppend")->isChecked());
    EXPECT_TRUE(On<QCheckBox>(1, "chkKeepNotNull")->isChecked());
}

// "Refresh" on the target page: the first run copies each table whole and keeps its state in the
// file; the session saves the choice and opens with it.
TEST_F(BatchWizardTest, RefreshIsChosenRunAndSaved) {
    // Refresh copies each table whole on its first run and leaves one row per destination table in
    // zandolin_refresh_state.
    StartWizard("TableSetToTableSet");
    ChooseSourceTables(BatchTables);
    Click(0, "btnNext");
    ChooseImportType("rbConvertTypeRefresh");
    Click(1, "btnNext");
    Click(2, "btnNext");
    On<TFileNameEdit>(3, "edtLogFile")->SetFileName(QString::fromStdString(File("run.log")));
    Click(3, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(4));
    EXPECT_EQ(Result(4, "Order Lines").first, "Success 2");
    EXPECT_EQ(
        Rows(TargetFile, "select count(*) from zandolin_refresh_state where dest_table = 'Order Lines'"),
        "1\n");
    const std::string sessionFile = File("refresh.ula");
    test::AnswerSaveSession(sessionFile);
    Click(4, "btnSaveConfig");
    EXPECT_NE(FileText(sessionFile).find("LoadType=Refresh"), std::string::npos) << FileText(sessionFile);

    // The reopened session restores Refresh on the target page, two Back clicks from its summary.
    Wizard = NewConvertWizard("TableSetToTableSet");
    Wizard->OpenSession(sessionFile);
    Click(3, "btnBack");
    Click(2, "btnBack");
    EXPECT_TRUE(On<QRadioButton>(1, "rbConvertTypeRefresh")->isChecked());
}

// The target page offers the schema's views (on by default) and the source's CHECK constraints (off
// by default); the session keeps both choices and opens with them.
TEST_F(BatchWizardTest, ViewsAndChecksAreChosenOnTheTargetPageAndSaved) {
    // CopyViews starts checked and KeepChecks unchecked. Clicking both flips them, so the session
    // must store CopyViews=0 and KeepChecks=1, and reopening must show them that way.
    StartWizard("TableSetToTableSet");
    ChooseSourceTables({"Order Lines"});
    Click(0, "btnNext");
    EXPECT_TRUE(On<QCheckBox>(1, "chkCopyViews")->isChecked());
    EXPECT_FALSE(On<QCheckBox>(1, "chkKeepChecks")->isChecked());
    for (const char* box : {"chkCopyViews", "chkKeepChecks"}) // a click on the box, as a user makes it
        QTest::mouseClick(On<QCheckBox>(1, box), Qt::LeftButton, {},
                          QPoint(8, On<QCheckBox>(1, box)->height() / 2));
    Click(1, "btnNext");
    Click(2, "btnNext");
    On<TFileNameEdit>(3, "edtLogFile")->SetFileName(QString::fromStdString(File("run.log")));
    Click(3, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(4));
    const std::string sessionFile = File("choices.ula");
    test::AnswerSaveSession(sessionFile);
    Click(4, "btnSaveConfig");
    const std::string text = FileText(sessionFile);
    EXPECT_NE(text.find("CopyViews=0"), std::string::npos) << text;
    EXPECT_NE(text.find("KeepChecks=1"), std::string::npos) << text;

    Wizard = NewConvertWizard("TableSetToTableSet");
    Wizard->OpenSession(sessionFile);
    Click(3, "btnBack");
    Click(2, "btnBack");
    EXPECT_FALSE(On<QCheckBox>(1, "chkCopyViews")->isChecked());
    EXPECT_TRUE(On<QCheckBox>(1, "chkKeepChecks")->isChecked());
}

// Back after Next shows what was entered; the map page explains what it refuses, and the column
// map edited in "Map Fields" is the one the run uses.
TEST_F(BatchWizardTest, MapPageKeepsItsValuesAndRunsTheEditedColumnMap) {
    // Uses Append throughout, so the later Plain rows keep the target's own 'kept' row.
    StartWizard("TableSetToTableSet");
    ChooseSourceTables(BatchTables);
    Click(0, "btnNext");
    ChooseImportType("rbConvertTypeAppend");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));

    // With every pair deselected, Next is refused and the page stays.
    EXPECT_EQ(MessageOf([this] {
                  Click(2, "btnSelectNone");
                  Click(2, "btnNext");
              }),
              "please select items");
    Click(2, "btnSelectAll");
    // A pair still "To Be Created" has no target columns, so its field map is refused with an
    // explanation.
    EXPECT_EQ(MessageOf([this] { ClickFields("Order Lines"); }),
              "\"Order Lines\" is created with all its columns by the run; its columns can be mapped once "
              "the table exists.");
    QAbstractItemModel* map = MapGrid()->model();
    // Unchecking the Kunden pair through the model excludes it from the run. The check after Back
    // and Next shows this choice is kept.
    map->setData(map->index(MapRow("O'Brien \"Kunden\""), 0), Qt::Unchecked, Qt::CheckStateRole);

    QString rows;
    AnswerModalNamed("TViewDataForm", [&rows](QWidget* viewer) {
        rows = viewer->findChild<QLabel*>("txtCount")->text();
        viewer->close();
    });
    // A double click on Plain's source cell opens a row viewer, which reports Plain's 3 rows.
    const QModelIndex plain = map->index(MapRow("Plain"), 1);
    const QPoint at = MapGrid()->visualRect(plain).center();
    QTest::mouseClick(MapGrid()->viewport(), Qt::LeftButton, {}, at); // the press a double click follows
    QTest::mouseDClick(MapGrid()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(rows, "3 Records") << "a double click on a source table shows its rows";

    // Plain has three fields. Unchecking the third, Country, keeps it out of the run, so the
    // target's CHECK on Country is never tested.
    bool dialogShown = false;
    AnswerModalNamed("TMapFieldsDlg", [&dialogShown](QWidget* dialog) {
        dialogShown = true;
        auto* fields = dialog->findChild<QTableWidget*>("grdFields");
        EXPECT_EQ(fields->rowCount(), 3);
        fields->item(2, 0)->setCheckState(Qt::Unchecked); // Country stays out
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    ClickFields("Plain");
    EXPECT_TRUE(dialogShown);

    Click(2, "btnBack");
    Click(1, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(0));
    Click(0, "btnNext");
    EXPECT_TRUE(On<QRadioButton>(1, "rbConvertTypeAppend")->isChecked());
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_EQ(map->index(MapRow("O'Brien \"Kunden\""), 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    Click(2, "btnNext");
    Click(3, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(4));
    // All 3 Plain rows arrive with Country NULL, next to the untouched 'kept' row. The excluded
    // Kunden pair leaves no table behind.
    EXPECT_EQ(Result(4, "Plain").first, "Success 3") << "no Country, nothing refused";
    EXPECT_EQ(Rows(TargetFile, "select Name, Id, Country from Plain order by Id"),
              "a|1|NULL\nb|2|NULL\nc|3|NULL\nkept|100|XX\n");
    EXPECT_EQ(Rows(TargetFile, "select count(*) from sqlite_master where name like 'O''Brien%'"), "0\n")
        << "an excluded pair creates nothing";
}

// Other source tables make the target and its column map again, and the wizard says so.
TEST_F(BatchWizardTest, OtherSourceTablesSayTheMapIsMadeAgain) {
    // Going back and choosing only Sales2023 changes the source set, so Next rebuilds the target
    // and map and says so, yet still moves on to page 1.
    StartWizard("TableSetToTable");
    ChooseSourceTables({"Sales2023", "Sales2024"});
    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    Click(1, "btnBack");
    ChooseSourceTables({"Sales2023"});
    EXPECT_EQ(MessageOf([this] { Click(0, "btnNext"); }),
              "The source tables changed: the target and its column map were made again for them.");
    EXPECT_EQ(Wizard->VisiblePage(), &Page(1));
}

// All Sales rows go into the existing Sales table. Its Amount field is matched to the source's
// Amount column, and a field choice survives Back and Next when the source tables stay the same.
TEST_F(BatchWizardTest, SimilarTablesGoIntoOneTableAsTheCommandLineDoes) {
    StartWizard("TableSetToTable");
    EXPECT_EQ(Page(0).windowTitle(), "Open Source");
    ChooseSourceTables({"Sales2023", "Sales2024"});
    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    auto* table = On<QComboBox>(1, "cbbDestTable");
    table->setCurrentIndex(table->findText("Sales"));
    auto* fields = On<QTableWidget>(1, "grdFields");
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(fields->cellWidget(1, 2))->currentText(), "Amount");
    // Back and Next with the same tables keep the chosen target and the column map
    fields->item(1, 0)->setCheckState(Qt::Unchecked);
    Click(1, "btnBack");
    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    EXPECT_EQ(table->currentText(), "Sales");
    EXPECT_EQ(fields->item(1, 0)->checkState(), Qt::Unchecked);
    fields->item(1, 0)->setCheckState(Qt::Checked);

    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_EQ(Page(2).objectName(), "PreviewSummaryDlg");
    // The preview page samples only the first selected table, Sales2023, with 2 rows.
    EXPECT_EQ(On<QTableWidget>(2, "grdPreview")->rowCount(), 2) << "the first table's sample";
    Click(2, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    EXPECT_EQ(Result(3, "Sales2023").first, "Success 2");
    EXPECT_EQ(Result(3, "Sales2024").first, "Success 2");
    const std::string select = "select * from Sales order by Id";
    const std::string converted = Rows(TargetFile, select);
    // SQLite's NUMERIC affinity stores 20.00 as the integer 20 and 10.50 as 10.5, so the dump
    // shows them that way.
    EXPECT_EQ(converted, "1|10.5\n2|20\n3|30.25\n4|NULL\n");

    const std::string sessionFile = File("sales.uls");
    test::AnswerSaveSession(sessionFile);
    Click(3, "btnSaveConfig");
    // The same session run from the command line into a fresh target gives the same four rows.
    EXPECT_EQ(RunFromCommandLine(sessionFile, select), converted);

    // A reopened tables-to-table session lands on its preview page. Going back shows the chosen
    // target and, on the first page, exactly the two Sales tables checked.
    Wizard = NewConvertWizard("TableSetToTable");
    Wizard->OpenSession(sessionFile);
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    Click(2, "btnBack");
    EXPECT_EQ(On<QComboBox>(1, "cbbDestTable")->currentText(), "Sales");
    Click(1, "btnBack");
    auto* sources = On<QTableWidget>(0, "grdTableList");
    for (int row = 0; row < sources->rowCount(); ++row)
        EXPECT_EQ(sources->item(row, 0)->checkState() == Qt::Checked,
                  sources->item(row, 1)->text().startsWith("Sales"))
            << sources->item(row, 1)->text().toStdString();
}

// A session file written elsewhere: a stored "To Be Created" shows the table made since, and a stored
// column map with a chosen column but no field keeps the page from being left.
TEST_F(BatchWizardTest, AStoredPairShowsTheTableMadeSinceAndABrokenColumnMapIsNamed) {
    // The Name entry, which like Id starts with -1, has no target name. It is reported as field #2
    // of table #1, Plain. Country starts with 0, is just as empty and is not reported.
    const std::string sessionFile = File("by hand.ula");
    std::ofstream(sessionFile)
        << "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
           "SourceSchema=dbo\nSelectedItems=Plain,Sales2023\nLoadType=Append\n"
           "TableMaps=-1;Plain;To Be Created|-1;Sales2023;To Be Created\n"
           "FieldsMaps=Plain=-1;Id;Id;;0|-1;Name;;;0|0;Country;;;0\n";
    App->LogonBothSides(*Server, TargetFile);
    Wizard = NewConvertWizard("TableSetToTableSet");
    Wizard->OpenSession(sessionFile);
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    Click(3, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    // Plain now exists in the target, so its stored "To Be Created" shows as Plain. Sales2023 has
    // no table of its own name and stays "To Be Created".
    EXPECT_EQ(MappedTo("Plain"), "Plain");
    EXPECT_EQ(MappedTo("Sales2023"), "To Be Created");
    EXPECT_EQ(MessageOf([this] { Click(2, "btnNext"); }), "please config table #1 Plain field #2 Name");
    EXPECT_EQ(Wizard->VisiblePage(), &Page(2));
}

// A source table is paired with an existing table of its cleaned name, not with a second new one.
TEST_F(BatchWizardTest, ATableIsPairedThroughItsCleanedName) {
    // The source table "Order Lines" is paired with this table rather than a new one. Plain is
    // still paired by its own name.
    Exec(TargetFile, "create table Order_Lines (OrderId int, [Line No] int)");
    StartWizard("TableSetToTableSet");
    ChooseSourceTables(BatchTables);
    Click(0, "btnNext");
    ChooseImportType("rbConvertTypeAppend");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_EQ(MappedTo("Order Lines"), "Order_Lines");
    EXPECT_EQ(MappedTo("Plain"), "Plain");
}

// The main window's Convert drop-down and session menu open the batch wizards; a saved batch
// session opens on its summary.
TEST_F(BatchWizardTest, MainWindowOpensTheBatchWizardsAndTheirSessions) {
    // The form's automatic logon is turned off, and the explicit Logon accepts its one dialog, so
    // the actions below are enabled.
    App->LogonBothSides(*Server, TargetFile);
    TMainForm form(*App);
    form.LogonOnFirstShow = false;
    AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    form.Logon();
    const QList<QAction*> convert = form.findChild<QToolButton*>("btnExport")->menu()->actions();
    for (const char* name : {"actTablesToTables", "actTablesToTable"}) {
        SCOPED_TRACE(name);
        QAction* action = form.Actions().Action(name);
        EXPECT_TRUE(convert.contains(action));
        EXPECT_TRUE(action->isEnabled());
        QString firstPage;
        // Each batch action is in the Convert drop-down and opens the wizard on its source-schema
        // page. The answer records the page and closes it.
        AnswerNextModal([&firstPage](QWidget* page) {
            firstPage = page->objectName();
            page->close();
        });
        action->trigger();
        EXPECT_EQ(firstPage, "SelectSourceDBSchemaDlg");
    }
    EXPECT_TRUE(form.Actions().Action("actTablesToTablesSession")->isEnabled());
    EXPECT_TRUE(form.Actions().Action("actTablesToTableSession")->isEnabled());

    const std::string sessionFile = File("sales.ula");
    // A saved all-tables session opened through RunConvertWizard starts on its summary page.
    std::ofstream(sessionFile)
        << "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
           "SourceSchema=dbo\nSelectedItems=Sales2023\nLoadType=Append\n"
           "TableMaps=-1;Sales2023;To Be Created\n";
    QString startPage;
    AnswerModalNamed("SimpleSummaryDlg", [&startPage](QWidget* page) {
        startPage = page->objectName();
        page->close();
    });
    RunConvertWizard(TStartTaskDlg::skAllTables, sessionFile);
    EXPECT_EQ(startPage, "SimpleSummaryDlg");
}

// Stop ends the pair being converted between rows, leaves its table as it was (a Replace swaps in
// only whole tables) and runs no pair after it.
TEST_F(BatchWizardTest, StopEndsTheBatchBetweenRowsAndRunsNoFurtherPair) {
    // Big1's 20000 rows are read from a server started with a packet delay, so the copy is still
    // running when progress first shows. Big2 has one row and comes after Big1.
    test::TestSqlServer slow(
        test::FixtureText{"CREATE TABLE dbo.Big1 (Id int NOT NULL PRIMARY KEY, Name "
                          "nvarchar(50) NOT NULL)\n"
                          "GENERATE 20000 ROWS INTO dbo.Big1 (Id = ROW, Name = N'Name {row}')\n"
                          "CREATE TABLE dbo.Big2 (Id int NOT NULL PRIMARY KEY)\n"
                          "INSERT INTO dbo.Big2 (Id) VALUES (1)\n"},
        std::vector<std::string>{"--packet-delay-ms", "160"});
    StartWizard("TableSetToTableSet", slow);
    Click(0, "btnNext");
    Click(1, "btnNext");
    Click(2, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    // The timer belongs to the results page, so it is deleted with it. Every 10 ms it checks the
    // progress bar and clicks Stop once, as soon as the value is above 0.
    auto* poll = new QTimer(&Page(4));
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll] {
        if (On<QProgressBar>(4, "pbConvert")->value() <= 0)
            return;
        poll->stop();
        Click(4, "btnStop");
    });
    poll->start(10);
    // Next on the summary starts the run. The checks that follow read the results as soon as this
    // click returns.
    Click(3, "btnNext");
    // Big1 is marked Failed and stays as created, with 0 rows and no shadow tables left. Big2
    // shows a blank status and its table is never created.
    EXPECT_TRUE(On<QPlainTextEdit>(4, "memOutput")->toPlainText().contains("Stopped"));
    EXPECT_TRUE(Result(4, "Big1").first.startsWith("Failed")) << Result(4, "Big1").first.toStdString();
    EXPECT_EQ(Result(4, "Big2").first, " ") << "not begun";
    EXPECT_EQ(Rows(TargetFile, "select count(*) from Big1"), "0\n") << "the new table as it was made";
    EXPECT_EQ(Rows(TargetFile, "select count(*) from sqlite_master where name like 'zandolin_shadow%'"),
              "0\n");
    EXPECT_EQ(Rows(TargetFile, "select count(*) from sqlite_master where name = 'Big2'"), "0\n");
}

// Every caption with a mnemonic leads to its field, and no page uses a letter twice.
TEST_F(BatchWizardTest, EveryCaptionLeadsToItsFieldAndNoPageRepeatsAMnemonic) {
    // Checks all four wizard kinds without running one, so every page of each is inspected as
    // built.
    App->LogonBothSides(*Server, TargetFile);
    for (const char* kind : {"TableSetToTableSet", "TableSetToTable", "TableToTable", "QueryToTable"}) {
        Wizard = NewConvertWizard(kind);
        for (const auto& page : Wizard->Pages()) {
            SCOPED_TRACE(page->objectName().toStdString());
            QStringList letters;
            // Drops escaped "&&" and takes the letter after the first remaining "&", lowercased:
            // "&View Last" gives "v", and "Create && Schedule Task" gives none.
            auto mnemonic = [](const QString& text) {
                const int at = QString(text).replace("&&", "").indexOf('&');
                return at >= 0 ? QString(text).replace("&&", "").mid(at + 1, 1).toLower() : QString();
            };
            for (QLabel* label : page->findChildren<QLabel*>()) {
                if (mnemonic(label->text()).isEmpty())
                    continue;
                letters << mnemonic(label->text());
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
            }
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
                if (!mnemonic(button->text()).isEmpty())
                    letters << mnemonic(button->text());
            // Labels and buttons share one list, so a letter used on a label and on a button of
            // the same page also counts as a repeat.
            EXPECT_EQ(letters.size(), QSet<QString>(letters.begin(), letters.end()).size())
                << letters.join(" ").toStdString();
        }
    }
}

// The grid finds a pair by its source even in another letter case, and colours its status.
TEST(GridBatchOutputerTest, FindsThePairAndColoursItsStatus) {
    // A bare model stands in for the results grid, with Table0 to Table2 in column 0.
    QStandardItemModel grid(3, 4);
    for (int row = 0; row < 3; ++row)
        grid.setItem(row, 0, new QStandardItem(QString("Table%1").arg(row)));
    QAbstractItemModelTester tester(&grid);
    TGridBatchOutputer outputer;
    // As the checks show, the status goes to column 2 and the destination to column 1.
    outputer.Bind(&grid, {0, 2, 3, 1});
    struct TCase {
        const char* Source;
        const char* Status;
        int Row;
        QColor Colour;
    };
    // Lookup ignores letter case, so "TABLE2" finds row 2. The last two cases both hit row 1, and
    // the later status and colour replace the earlier ones.
    for (const TCase& pair :
         {TCase{"TABLE2", "Failed", 2, Qt::red}, TCase{"table0", "Success", 0, QColor(0, 128, 0)},
          TCase{"Table1", "Partly", 1, QColor(128, 0, 128)},
          TCase{"Table1", "Waiting", 1, QColor(128, 128, 0)}}) {
        SCOPED_TRACE(pair.Source);
        outputer.SetSourceItem(pair.Source);
        outputer.SetStatus(pair.Status);
        outputer.SetRecords(7);
        outputer.SetDestItem("dest");
        EXPECT_EQ(grid.index(pair.Row, 2).data().toString(), pair.Status);
        EXPECT_EQ(grid.index(pair.Row, 2).data(Qt::ForegroundRole).value<QColor>(), pair.Colour);
        EXPECT_EQ(grid.index(pair.Row, 1).data().toString(), "dest");
    }
    // Clear empties the status but leaves the destination written earlier.
    outputer.Clear();
    EXPECT_EQ(grid.index(0, 2).data().toString(), "");
    EXPECT_EQ(grid.index(0, 1).data().toString(), "dest") << "the destination stays";
}

} // namespace
} // namespace zandolin
