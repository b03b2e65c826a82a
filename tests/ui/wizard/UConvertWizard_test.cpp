/*
 * Drives the conversion wizard end to end through its widgets, as a user would, finding each
 * widget by object name. Each test logs on to a test database server and to a fresh target
 * database file made in a folder of its own, then starts a wizard of a given kind. Page 0 picks
 * the source, page 1 the target table and column map, page 2 shows the summary and run options,
 * and page 3 runs and reports. Modal dialogs are answered by handlers registered before the click
 * that raises them. Results are checked in the target's rows, the output memo, saved session files
 * and a command-line run; a derived fixture slows the server so Stop and Close can act mid-run.
 */
#include "base/UFolders.h"
#include "base/UMruList.h"
#include "e2e/E2EInspect.h"
#include "engine/UBadFileCreator.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSession.h"
#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"
#include "ui/UMainActions.h"
#include "ui/UMainForm.h"
#include "ui/UStartTaskDlg.h"
#include "ui/wizard/WizardTestSupport.h"
#include "wizard/UConvertWizard.h"
#include "wizard/UWizardPages.h"
#include "wizard/UWizardRunner.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sstream>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::AnswerModalNamed;
using test::AnswerNextModal;
using test::Exec;
using test::MessageBoxText;
using test::Rows;

// Target schema of eight columns, matched by the eight rows of the field grid on page 1; "Full
// Name" is quoted because it holds a space. It is also used for the command-line target and,
// edited, for the error-limit test.
constexpr const char* CustomersTable = "CREATE TABLE Customers (CustomerId INTEGER PRIMARY KEY, \"Full "
                                       "Name\" TEXT NOT NULL, Email TEXT, City TEXT, "
                                       "Country TEXT, Credit NUMERIC, IsActive INTEGER, CreatedAt TEXT)";

// Fixture shared by every test here: one server for the whole suite, and per test a folder, a
// target file, the application and the wizard under test.
class ConvertWizardTest : public testing::Test {
protected:
    // One server is started for the suite; tests that need their own fixture data, or a server
    // that goes away, make a server of their own.
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    // The folder must exist before the target file is made in it, and the Customers table is
    // created before any logon, so the target page already lists it. The folder name carries the
    // process id, so runs in separate processes do not share files.
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("zandolin-wizard-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        TargetFile = File("target.db");
        Exec(TargetFile, CustomersTable);
        App = std::make_unique<test::TTestZandolin>();
    }
    // Teardown undoes SetUp in reverse: the wizard, then the application, and the folder with its
    // files only after both are gone.
    void TearDown() override {
        Wizard.reset();
        App.reset();
        fs::remove_all(Folder);
    }

    // Full path of a file inside this test's folder.
    std::string File(const std::string& name) const { return (Folder / name).string(); }

    // Both logons come before the wizard is made, so its first page opens already connected. The
    // server is a parameter so tests with their own fixture data can pass theirs; the kind string
    // picks the wizard, "TableToTable" or "QueryToTable" here.
    void StartWizard(const std::string& kind, const test::TestSqlServer& server) {
        App->LogonBothSides(server, TargetFile);
        Wizard = std::make_unique<T1To1Wizard>(kind);
        Wizard->Start();
    }

    // Index 0 to 3 into the started wizard's pages; there is no bounds check.
    TWizardDlg& Page(int index) const { return *Wizard->Pages()[index]; }
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a missing child reports its name and the null comes back to the caller.
    template <class T> T* On(int page, const char* name) const {
        T* child = Page(page).findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // An ASSERT in this void helper returns only from the helper, not from the test.
    // setCurrentIndex emits the combo's change signals, so the page reacts as to a user's pick.
    static void Choose(QComboBox* combo, const QString& text) {
        int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    // A real mouse click through QTest, so the button's clicked handling runs fully, modal dialogs
    // included, before Click returns.
    void Click(int page, const char* button) const {
        QTest::mouseClick(On<QPushButton>(page, button), Qt::LeftButton);
    }
    // The text of the message box that the click raises, answered with its default button.
    QString MessageOfClick(int page, const char* button) const {
        QString text;
        // Registered before the click, since the modal box blocks inside the click until it is
        // answered.
        AnswerNextModal([&text](QWidget* dialog) {
            text = MessageBoxText(dialog);
            static_cast<QDialog*>(dialog)->accept();
        });
        Click(page, button);
        // Waits until the handler has actually read a text, in case the box is shown after the
        // click returns.
        test::WaitFor([&text] { return !text.isEmpty(); });
        return text;
    }

    void ChooseSourceTable(const QString& table) {
        // The schema is set before the table, the order a user follows on the page.
        Choose(On<QComboBox>(0, "cbbSourceSchema"), "dbo");
        Choose(On<QComboBox>(0, "cbbSourceTable"), table);
    }
    // Source page to summary page with the table of the same name as destination.
    void ToSummary(const QString& table) {
        ChooseSourceTable(table);
        Click(0, "btnNext");
        // Each step is asserted so a refused Next stops at the page that refused it; the ASSERT
        // ends only this helper.
        ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
        Click(1, "btnNext");
        ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    }
    // "Save Session" of the convert page, answered with the file name.
    void SaveSessionAs(const std::string& sessionFile) const {
        // The answer is set before the click because the save dialog is modal.
        test::AnswerSaveSession(sessionFile);
        Click(3, "btnSaveConfig");
    }
    // The run's log as shown on the last page.
    QString Output() const { return On<QPlainTextEdit>(3, "memOutput")->toPlainText(); }

    // Inline static member, so one server exists for the suite without a definition outside the
    // class.
    static inline std::unique_ptr<test::TestSqlServer> Server;
    fs::path Folder;
    std::string TargetFile;
    std::unique_ptr<test::TTestZandolin> App;
    std::unique_ptr<T1To1Wizard> Wizard;
};

TEST_F(ConvertWizardTest, TableToTableConvertsThroughItsFourPages) {
    StartWizard("TableToTable", *Server);
    EXPECT_EQ(Page(0).windowTitle(), "Source");
    EXPECT_FALSE(On<QPushButton>(0, "btnBack")->isVisible()) << "the first page has no Back";
    // The source Customers table holds five rows, all of which fit the sample grid.
    ChooseSourceTable("Customers");
    auto* sample = On<QTableWidget>(0, "grdData");
    EXPECT_EQ(sample->rowCount(), 5);
    EXPECT_EQ(sample->horizontalHeaderItem(2)->text(), "Full Name");
    // The tester checks the grid model's consistency on every change it signals, for as long as it
    // lives, which is the rest of this test.
    QAbstractItemModelTester sampleModel(sample->model());

    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    EXPECT_EQ(On<QComboBox>(1, "cbbDestTable")->currentText(), "Customers") << "same name chosen";
    auto* fields = On<QTableWidget>(1, "grdFields");
    // One row per source column: column 0 holds the include box, column 1 the source column,
    // column 2 the combo of the target field.
    ASSERT_EQ(fields->rowCount(), 8);
    EXPECT_EQ(fields->item(1, 1)->text(), "Full Name");
    EXPECT_EQ(qobject_cast<QComboBox*>(fields->cellWidget(1, 2))->currentText(), "Full Name");
    EXPECT_TRUE(fields->isColumnHidden(4)) << "no NULLIF in this product";
    // Leaving Email out shows twice below: its preview column is hidden and every target row keeps
    // Email NULL.
    fields->item(2, 0)->setCheckState(Qt::Unchecked); // Email stays out

    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_TRUE(On<QPlainTextEdit>(2, "memSummary")->toPlainText().startsWith("From : "));
    auto* preview = On<QTableWidget>(2, "grdPreview");
    EXPECT_TRUE(preview->isColumnHidden(3)) << "Email is not converted";
    EXPECT_EQ(preview->horizontalHeaderItem(2)->text(), "Full Name");
    // A log file for the run, whose existence is checked after it.
    On<TFileNameEdit>(2, "edtLogFile")->SetFileName(QString::fromStdString(File("run.log")));

    Click(2, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    EXPECT_TRUE(Output().contains("5 records")) << Output().toStdString();
    EXPECT_EQ(On<QLabel>(3, "lblPercent")->text(), "100 %");
    EXPECT_FALSE(On<QPushButton>(3, "btnStop")->isEnabled());
    EXPECT_TRUE(On<QPushButton>(3, "btnClose")->isEnabled());
    // All five rows are converted, the non-ASCII and quoted names come through unchanged, and
    // Email is NULL throughout because it was left out.
    EXPECT_EQ(Rows(TargetFile, "select CustomerId, \"Full Name\", Email, City from Customers order by 1"),
              "1|Zoë Lefèvre|NULL|Genève\n2|Björn Ærøskøbing|NULL|København\n3|O'Brien & Söhne|NULL|Köln\n"
              "4|山田 太郎|NULL|東京\n5|Ana María Peña|NULL|NULL\n");
    EXPECT_TRUE(fs::exists(File("run.log")));
}

// "New..." on the target page designs the table from the source; the created table becomes the
// target, and "View" after the run shows its rows.
TEST_F(ConvertWizardTest, NewTargetTableIsDesignedFromTheSourceAndItsRowsCanBeViewed) {
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Products");
    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    // The source's Products table does not exist in the target yet, so "New..." has something to
    // create.
    EXPECT_EQ(On<QComboBox>(1, "cbbDestTable")->findText("Products"), -1) << "not in the target yet";

    QString proposedName;
    // The designer answer is registered before "New..." is clicked; the message form's answer is
    // registered inside it, before OK, because OK's click raises that form.
    AnswerModalNamed("TCreateTableDlg", [&proposedName](QWidget* designer) {
        proposedName = designer->findChild<QLineEdit*>("edtTableName")->text();
        // The outcome of the creation is shown in "Sql Message", while OK's click runs.
        AnswerModalNamed("TSqlMessageForm", [](QWidget* message) { message->close(); });
        designer->findChild<QPushButton*>("btnOK")->click();
    });
    QTest::mouseClick(On<QToolButton>(1, "btnNewTable"), Qt::LeftButton);
    EXPECT_EQ(proposedName, "Products");
    EXPECT_EQ(On<QComboBox>(1, "cbbDestTable")->currentText(), "Products") << "the new table is the target";
    // The created table's columns fill the field grid at once.
    EXPECT_GT(On<QTableWidget>(1, "grdFields")->rowCount(), 0);

    Click(1, "btnNext");
    Click(2, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    // Any nonzero count shows rows were copied into the new table; the output says why if not.
    EXPECT_FALSE(Rows(TargetFile, "select count(*) from Products").starts_with("0"))
        << Output().toStdString();

    QString count;
    // The viewer is answered before View is clicked; its row count label is read and it is closed.
    AnswerModalNamed("TViewDataForm", [&count](QWidget* viewer) {
        count = viewer->findChild<QLabel*>("txtCount")->text();
        viewer->close();
    });
    Click(3, "btnView");
    EXPECT_TRUE(count.endsWith("Records")) << count.toStdString();
    // Ends the named answers set in this test.
    test::StopAnsweringModals();
}

// A target table name typed in that no table has yet is a table for the run to create: the page
// takes it, with each source column on a field of its own name, and the run creates it.
TEST_F(ConvertWizardTest, ATypedNewTargetTableIsTaken) {
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Products");
    Click(0, "btnNext");
    // The target combo is editable, so its line edit takes a name no table has yet.
    QLineEdit* table = On<QComboBox>(1, "cbbDestTable")->lineEdit();
    ASSERT_NE(table, nullptr);
    table->setFocus();
    QTest::keyClicks(table, "Neue Produkte");
    QTest::keyClick(table, Qt::Key_Return); // takes the name, then Next as the default button
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    auto* fields = On<QTableWidget>(1, "grdFields");
    ASSERT_GT(fields->rowCount(), 2);
    // Row 2 of the grid maps onto a target field of the source column's own name, since the new
    // table's fields are the source's columns.
    EXPECT_EQ(qobject_cast<QComboBox*>(fields->cellWidget(2, 2))->currentText(), "Unit Price");
    EXPECT_TRUE(On<QPlainTextEdit>(2, "memSummary")->toPlainText().contains("Neue Produkte"))
        << On<QPlainTextEdit>(2, "memSummary")->toPlainText().toStdString();
    Click(2, "btnNext"); // the run creates the table
    // Rows sorted by name show the run created the table and copied the values into it.
    EXPECT_EQ(Rows(TargetFile, "select Name, \"Unit Price\" from \"Neue Produkte\" order by 1"),
              "Café Noir|2.1\nCrème brûlée|4.5\nSmørrebrød|7.95\nTarte Tatin|18\n")
        << Output().toStdString();
}

TEST_F(ConvertWizardTest, BackShowsTheValuesEnteredAndNextChecksThePage) {
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Customers");
    Click(0, "btnNext");
    auto* loadType = On<QComboBox>(1, "cbbLoadType");
    // Choosing Update shows the key combo, and Next below is refused while no key is chosen.
    Choose(loadType, "Update");
    EXPECT_TRUE(On<QComboBox>(1, "cbbUpdateKey")->isVisible());
    EXPECT_EQ(MessageOfClick(1, "btnNext"), "select update key\nUpdate and Upsert find the row to change by "
                                            "this key: choose the column that identifies a row.");
    EXPECT_EQ(Wizard->VisiblePage(), &Page(1));
    Choose(loadType, "Append");
    EXPECT_FALSE(On<QComboBox>(1, "cbbUpdateKey")->isVisible());

    auto* fields = On<QTableWidget>(1, "grdFields");
    EXPECT_EQ(fields->horizontalHeaderItem(1)->text(), "Source Column") << "the source is a database table";
    // Worked case: grid rows 0 and 1 both map onto CustomerId, reported 1-based as fields #2 and
    // #1.
    qobject_cast<QComboBox*>(fields->cellWidget(1, 2))->setCurrentIndex(0); // "Full Name" -> CustomerId
    EXPECT_EQ(MessageOfClick(1, "btnNext"),
              "field #2 should not same as field #1 please change it.\nRows 1 and 2 both go into the table "
              "field \"CustomerId\": choose another field for one of them, or clear its Include box.");
    // With no row included there is nothing to convert, and Next is refused.
    Click(1, "btnSelectNone");
    EXPECT_EQ(MessageOfClick(1, "btnNext"), "please select table fields.");
    Click(1, "btnSelectAll");
    // Index 1 moves row 1 off CustomerId again, so the duplicate is gone.
    qobject_cast<QComboBox*>(fields->cellWidget(1, 2))->setCurrentIndex(1);
    // the load type and its key leave the column map as the user made it
    fields->item(3, 0)->setCheckState(Qt::Unchecked);
    // Load type and key are switched back and forth to show they leave row 3's include box
    // untouched.
    Choose(loadType, "Upsert");
    Choose(On<QComboBox>(1, "cbbUpdateKey"), "CustomerId");
    Choose(loadType, "Append");
    EXPECT_EQ(fields->item(3, 0)->checkState(), Qt::Unchecked);

    // Back and Next again keep the source, the target, the load type and the map, and this time
    // the page passes its check.
    Click(1, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(0));
    EXPECT_EQ(On<QComboBox>(0, "cbbSourceTable")->currentText(), "Customers");
    Click(0, "btnNext");
    EXPECT_EQ(On<QComboBox>(1, "cbbDestTable")->currentText(), "Customers");
    EXPECT_EQ(loadType->currentText(), "Append");
    EXPECT_EQ(fields->item(3, 0)->checkState(), Qt::Unchecked) << "nothing changed: the map stays";
    Click(1, "btnNext");
    EXPECT_EQ(Wizard->VisiblePage(), &Page(2));
}

TEST_F(ConvertWizardTest, UpsertByTheChosenKeyUpdatesTheExistingRows) {
    // A target row with key 2 and an old name, for the upsert to find.
    Exec(TargetFile, "INSERT INTO Customers (CustomerId, \"Full Name\") VALUES (2, 'old name')");
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Customers");
    Click(0, "btnNext");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Upsert");
    Choose(On<QComboBox>(1, "cbbUpdateKey"), "CustomerId");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    Click(2, "btnNext");
    // Worked result: the count is 5, not 6, since key 2 was updated rather than added, and
    // max(...) is 0 because no row still holds the old name.
    EXPECT_EQ(Rows(TargetFile, "select count(*), max(\"Full Name\" = 'old name') from Customers"), "5|0\n");
}

TEST_F(ConvertWizardTest, ShowViewsAddsTheViewsAndKeepsTheChosenTable) {
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Customers");
    auto* tables = On<QComboBox>(0, "cbbSourceTable");
    // Views are not listed until Show Views is checked.
    EXPECT_EQ(tables->findText("Order Totals"), -1);
    QTest::mouseClick(On<QCheckBox>(0, "chkShowViews"), Qt::LeftButton, {}, QPoint(4, 4));
    // The view is the last item, after all tables, and the chosen table stays selected.
    EXPECT_EQ(tables->findText("Order Totals"), tables->count() - 1) << "views come after the tables";
    EXPECT_EQ(tables->currentText(), "Customers");
    Choose(tables, "Order Totals");
    EXPECT_GT(On<QTableWidget>(0, "grdData")->rowCount(), 0);
}

TEST_F(ConvertWizardTest, SourcePageRefusesAMissingTable) {
    StartWizard("TableToTable", *Server);
    // The page's note that its grid is only a preview of the rows.
    const QList<QLabel*> labels = Page(0).findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() ==
               "Max show 10 records in this grid: a preview, the conversion copies every row.";
    }));
    // Next with no table chosen is refused and the wizard stays on the source page.
    EXPECT_EQ(MessageOfClick(0, "btnNext"),
              "choice or input table name\nChoose a table of the source database from the list, or type its "
              "name.");
    EXPECT_EQ(Wizard->VisiblePage(), &Page(0));
}

// The summary says what the run will do: the target, whether the run creates the table, the load
// type with what it does, its key and the errors to allow, so that a load type picked by a slip shows.
TEST_F(ConvertWizardTest, TheSummarySaysWhatTheRunWillDo) {
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Customers");
    Click(0, "btnNext");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Upsert");
    Choose(On<QComboBox>(1, "cbbUpdateKey"), "CustomerId");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    // Re-reads the summary on each call, since it changes as the values on the page change, as the
    // errors field shows below.
    auto summary = [this] { return On<QPlainTextEdit>(2, "memSummary")->toPlainText(); };
    for (const char* line :
         {"Target Table : Customers",
          "Load Type : Upsert (rows whose key matches are updated, the others added)", "Key : CustomerId"})
        EXPECT_TRUE(summary().contains(line)) << line << "\n" << summary().toStdString();
    // Customers already exists in the target, so nothing is said about creating it.
    EXPECT_FALSE(summary().contains("created by the run")) << "the table is there";
    EXPECT_TRUE(summary().contains(QString::fromStdString("Target File : " + TargetFile)));
    On<QSpinBox>(2, "edtErrorsToAllow")->setValue(7);
    EXPECT_TRUE(summary().contains("Errors to allow : 7")) << summary().toStdString();

    Click(2, "btnBack");
    auto* table = On<QComboBox>(1, "cbbDestTable");
    // setEditText does not emit editingFinished, so the signal is invoked to make the page take
    // the typed name as a user's entry would.
    table->setEditText("Customers Copy");
    QMetaObject::invokeMethod(table->lineEdit(), "editingFinished");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Replace");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_TRUE(summary().contains("Target Table : Customers Copy (created by the run)"))
        << summary().toStdString();
    EXPECT_TRUE(summary().contains("Load Type : Replace (the table's rows are replaced by the source's)"));
    // Replace uses no key, so the summary has no key line.
    EXPECT_FALSE(summary().contains("Key :"));
}

// The update key list offers a table's key first, then its unique indexes, then each column; for a
// table the run creates, the source table's. Several columns are chosen or typed joined by ",".
TEST_F(ConvertWizardTest, TheUpdateKeyListOffersTheKeysFirstAndTakesSeveralColumns) {
    // A target table with a two-column primary key and a unique Code column, to order the key
    // list.
    Exec(TargetFile, "CREATE TABLE Lines (OrderId INTEGER, \"Line No\" INTEGER, ProductId INTEGER, Quantity "
                     "INTEGER, \"Unit Price\" NUMERIC, Discount REAL, Code TEXT UNIQUE, "
                     "PRIMARY KEY (OrderId, \"Line No\"))");
    StartWizard("TableToTable", *Server);
    ChooseSourceTable("Order Lines");
    Click(0, "btnNext");
    auto* key = On<QComboBox>(1, "cbbUpdateKey");
    auto items = [key] {
        QStringList texts;
        for (int i = 0; i < key->count(); ++i)
            texts << key->itemText(i);
        return texts;
    };
    auto* table = On<QComboBox>(1, "cbbDestTable");
    // A name no table has: the key list comes from the source table's key.
    table->setEditText("New Lines"); // a table the run creates: the source's key
    QMetaObject::invokeMethod(table->lineEdit(), "editingFinished");
    Choose(On<QComboBox>(1, "cbbLoadType"), "Upsert");
    ASSERT_FALSE(items().isEmpty());
    // Key columns are joined by "," with their spaces kept, as one item.
    EXPECT_EQ(items().first(), "OrderId,Line No");
    EXPECT_TRUE(items().contains("Quantity"));

    // For the existing Lines table, its primary key comes first and its unique column Code second,
    // before the plain columns.
    Choose(table, "Lines");
    EXPECT_EQ(items().mid(0, 2), QStringList({"OrderId,Line No", "Code"}));
    EXPECT_TRUE(items().contains("Quantity"));
    ASSERT_TRUE(key->isEditable());
    // Typing the two-column key is taken just as choosing it would be.
    key->setEditText("OrderId,Line No");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2)) << "the typed key of two columns is taken";
    EXPECT_TRUE(On<QPlainTextEdit>(2, "memSummary")->toPlainText().contains("Key : OrderId,Line No"));
    Click(2, "btnNext");
    // The count of the rows the upsert wrote into Lines.
    EXPECT_EQ(Rows(TargetFile, "select count(*) from Lines"), "4\n");
}

// The log of a run starts as a command-line run's does, and Save Session says where it saved.
TEST_F(ConvertWizardTest, TheRunsLogStartsWithBothLogonsAndTheLoadTypeAndSavingSaysWhere) {
    StartWizard("TableToTable", *Server);
    ToSummary("Customers");
    Click(2, "btnNext");
    // The first four log lines follow a fixed order: source logon, target logon, load type, then
    // the start of converting.
    const QStringList lines = Output().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Source DB: ")) << Output().toStdString();
    EXPECT_EQ(lines[1], QString::fromStdString("Target DB: " + TargetFile));
    EXPECT_EQ(lines[2], "Load Type: Append");
    EXPECT_EQ(lines[3], "Converting...");
    // The save dialog is answered with this name before Save Session is clicked.
    const std::string sessionFile = File("saved.uld");
    SaveSessionAs(sessionFile);
    EXPECT_TRUE(Output().endsWith(QString::fromStdString("Session saved to " + sessionFile)))
        << Output().toStdString();
}

TEST_F(ConvertWizardTest, SavedSessionRunsFromTheCommandLineAndReopensOnItsSummary) {
    StartWizard("TableToTable", *Server);
    ToSummary("Customers");
    Click(2, "btnNext");
    const std::string sessionFile = File("customers.uld");
    SaveSessionAs(sessionFile);
    ASSERT_TRUE(fs::exists(sessionFile));
    // A backup is only made when an existing file is overwritten.
    EXPECT_FALSE(fs::exists(sessionFile + ".bak")) << "a new file has nothing to back up";
    // The saved file heads the recent sessions list for table tasks.
    const auto recent = TMruList::ReadItems(TStartTaskDlg::RecentSessionsKey(TStartTaskDlg::skTable));
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.front(), sessionFile);
    // The wizard's result, which both command-line runs must reproduce.
    const std::string converted = Rows(TargetFile, "select * from Customers order by 1");

    // A second target file with the same schema, named on the command line through the logon keys.
    const std::string commandLineTarget = File("cmdline.db");
    Exec(commandLineTarget, CustomersTable);
    test::TStrings arguments{"session=" + sessionFile};
    for (const std::string& key : test::LogonKeys(*Server, commandLineTarget))
        arguments.push_back(key);
    test::TRunResult run = test::RunZandolin(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Rows(commandLineTarget, "select * from Customers order by 1"), converted);

    // The saved session carries both logons (the password protected): it runs as it stands, into
    // the window's target.
    EXPECT_EQ(test::ModeOf(sessionFile), 0600u);
    EXPECT_FALSE(test::FileHolds(sessionFile, Server->Password()));
    // No null text the user did not set: a source text "NULL" must stay a text.
    EXPECT_FALSE(test::FileHolds(sessionFile, "NULL")) << ReadFileBytes(sessionFile);
    // Emptied, so the run with the session alone must refill the window's target to match.
    Exec(TargetFile, "delete from Customers");
    run = test::RunZandolin({"session=" + sessionFile});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Rows(TargetFile, "select * from Customers order by 1"), converted);

    // The old wizard is destroyed before a new one opens the session on its summary page.
    Wizard.reset();
    Wizard = std::make_unique<T1To1Wizard>("TableToTable");
    Wizard->OpenSession(sessionFile);
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    EXPECT_TRUE(On<QPlainTextEdit>(2, "memSummary")->toPlainText().contains("Customers"));
    Click(2, "btnBack");
    EXPECT_EQ(On<QComboBox>(1, "cbbDestTable")->currentText(), "Customers");
    EXPECT_EQ(On<QTableWidget>(1, "grdFields")->rowCount(), 8);
    bool designed = false; // "New..." knows the session's source
    AnswerModalNamed("TCreateTableDlg", [&designed](QWidget* designer) {
        designed = true;
        // Rejected, so no table is created; the flag shows the designer opened at all.
        static_cast<QDialog*>(designer)->reject();
    });
    QTest::mouseClick(On<QToolButton>(1, "btnNewTable"), Qt::LeftButton);
    EXPECT_TRUE(designed);
    test::StopAnsweringModals();
    // Back again reaches the source page with the session's table chosen.
    Click(1, "btnBack");
    EXPECT_EQ(On<QComboBox>(0, "cbbSourceTable")->currentText(), "Customers");
}

// "New..." designs the target from the source as soon as the target page shows, also for a query
// typed without "Show Data" (an opened session: SavedSessionRunsFromTheCommandLine...).
TEST_F(ConvertWizardTest, NewDesignsFromTheSourceWithoutShowDataAndAfterASessionWasOpened) {
    StartWizard("QueryToTable", *Server);
    // The query is only typed: Get Fields is not clicked, so no data grid was filled from it.
    On<QsciScintilla>(0, "edtSql")->setText("select CustomerId, [Full Name] from dbo.Customers");
    Click(0, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(1));
    int columns = -1;
    AnswerModalNamed("TCreateTableDlg", [&columns](QWidget* designer) {
        columns = designer->findChild<QTableView*>("grdColumns")->model()->rowCount();
        static_cast<QDialog*>(designer)->reject();
    });
    QTest::mouseClick(On<QToolButton>(1, "btnNewTable"), Qt::LeftButton);
    // The designer gets one column per column of the query, two here.
    EXPECT_EQ(columns, 2);
    test::StopAnsweringModals();
}

TEST_F(ConvertWizardTest, QueryToTableShowsTheQuerysRowsAndConvertsThem) {
    StartWizard("QueryToTable", *Server);
    // An empty query is refused before anything runs.
    EXPECT_EQ(MessageOfClick(0, "btnNext"), "Please input query.");
    On<QsciScintilla>(0, "edtSql")
        ->setText("select CustomerId, [Full Name] from dbo.Customers where Country <> 'JP';");
    Click(0, "btnGetFields");
    EXPECT_EQ(On<QTableWidget>(0, "grdData")->rowCount(), 4);
    Click(0, "btnNext");
    // The target is chosen by hand, since no table has the query's name.
    Choose(On<QComboBox>(1, "cbbDestTable"), "Customers");
    Click(1, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    Click(2, "btnNext");
    EXPECT_EQ(Rows(TargetFile, "select count(*) from Customers"), "4\n");
}

TEST_F(ConvertWizardTest, ErrorLimitEndsTheRunAndWritesTheRejectedRows) {
    // The target from SetUp is removed so it can be rebuilt with a check on Country.
    fs::remove(TargetFile);
    // Worked replace: "Country TEXT" is 12 characters, so exactly that column definition gets the
    // CHECK clause.
    Exec(TargetFile, std::string(CustomersTable)
                         .replace(std::string(CustomersTable).find("Country TEXT"), 12,
                                  "Country TEXT CHECK (Country NOT IN ('DE', 'DK'))"));
    StartWizard("TableToTable", *Server);
    ToSummary("Customers");
    // One error allowed: with two rows failing the check, the run ends after the second failure.
    On<QSpinBox>(2, "edtErrorsToAllow")->setValue(1);
    Click(2, "btnNext");
    EXPECT_TRUE(On<QLabel>(3, "lblMessage")->text().contains("Maxinum error count (1) exceeded."))
        << On<QLabel>(3, "lblMessage")->text().toStdString();
    EXPECT_TRUE(On<QLabel>(3, "lblNotify")->text().contains("2 rows can not convert."))
        << On<QLabel>(3, "lblNotify")->text().toStdString();
    // Only row 1 is in the target; rows 2 and 3 fail the check, and the rows after them are not
    // converted because the run ended.
    EXPECT_EQ(Rows(TargetFile, "select CustomerId from Customers order by 1"), "1\n");
    // The rejected rows are written to a file whose name derives from the table and the target
    // file; both failing names must be in it.
    std::ifstream bad(TBadFileCreator::FileNameFor("customers", TargetFile));
    ASSERT_TRUE(bad.good());
    std::stringstream text;
    text << bad.rdbuf();
    EXPECT_NE(text.str().find("Björn"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Söhne"), std::string::npos) << text.str();
}

TEST_F(ConvertWizardTest, ColumnMapMatchesByNameThenCleanedNameThenPosition) {
    // A server of its own whose column names hold "." and "/", which cannot match the target's
    // names directly.
    test::TestSqlServer server(test::FixtureText{
        "CREATE TABLE dbo.Shipments ([Order.Date] date NULL, [Ship/To] nvarchar(20) NULL, Weight int NULL)\n"
        "INSERT INTO dbo.Shipments ([Order.Date], [Ship/To], Weight) VALUES ('2024-02-29', N'Köln', 3)\n"});
    Exec(TargetFile, "CREATE TABLE Named (Order_Date TEXT, Ship_To TEXT, Weight INTEGER);"
                     "CREATE TABLE Other (A TEXT, B TEXT, C INTEGER);"
                     "CREATE TABLE Fewer (Weight INTEGER, Extra TEXT)");
    StartWizard("TableToTable", server);
    ChooseSourceTable("Shipments");
    Click(0, "btnNext");
    struct TCase {
        QString Table;
        QStringList Fields;
    };
    // Named matches by cleaned name, "." and "/" becoming "_"; Other matches by position, as no
    // name matches; Fewer matches Weight by name and leaves the other two rows empty.
    const TCase cases[] = {
        {"Named", {"Order_Date", "Ship_To", "Weight"}},
        {"Other", {"A", "B", "C"}},
        {"Fewer", {"", "", "Weight"}},
    };
    auto* fields = On<QTableWidget>(1, "grdFields");
    for (const TCase& expected : cases) {
        SCOPED_TRACE(expected.Table.toStdString());
        Choose(On<QComboBox>(1, "cbbDestTable"), expected.Table);
        QStringList mapped;
        for (int row = 0; row < fields->rowCount(); ++row)
            mapped << qobject_cast<QComboBox*>(fields->cellWidget(row, 2))->currentText();
        EXPECT_EQ(mapped, expected.Fields);
    }
    // Grid row 0 has no field after Fewer, and it is reported 1-based as field #1.
    EXPECT_EQ(MessageOfClick(1, "btnNext"), "please config field #1");

    Choose(On<QComboBox>(1, "cbbDestTable"), "Named");
    // A screen reader hears each drop-down by its name and value, finds the value in the grid's cell,
    // and can open its list.
    auto* fieldCombo = qobject_cast<QComboBox*>(fields->cellWidget(0, 2));
    // The field combo's accessible name joins the grid column's title with the source column.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(fieldCombo);
    EXPECT_EQ(field->role(), QAccessible::ComboBox);
    EXPECT_EQ(field->text(QAccessible::Name), "Table Field for Order.Date");
    EXPECT_EQ(field->text(QAccessible::Value), "Order_Date");
    QAccessibleInterface* format = QAccessible::queryAccessibleInterface(fields->cellWidget(0, 3));
    EXPECT_EQ(format->text(QAccessible::Name), "Date/Number Format for Order.Date");
    QAccessibleTableInterface* grid = QAccessible::queryAccessibleInterface(fields)->tableInterface();
    ASSERT_NE(grid, nullptr);
    // The grid's cell in column 2 carries the chosen field's text, so the value is found in the
    // grid too.
    EXPECT_EQ(grid->cellAt(0, 2)->text(QAccessible::Name), "Order_Date");
    EXPECT_EQ(grid->cellAt(1, 2)->text(QAccessible::Name), "Ship_To");
    // The accessible show-menu action opens the combo's list, which is closed again before the
    // test goes on.
    field->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(fieldCombo->view()->isVisible());
    fieldCombo->hidePopup();

    Choose(On<QComboBox>(1, "cbbLoadType"), "Update");
    Choose(On<QComboBox>(1, "cbbUpdateKey"), "Weight");
    // Leaving out the key column's row is refused, since the update key must be among the
    // converted fields.
    fields->item(2, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(MessageOfClick(1, "btnNext"), "Please check Update Key: Weight");
    fields->item(2, 0)->setCheckState(Qt::Checked);
    Click(1, "btnNext");
    EXPECT_EQ(Wizard->VisiblePage(), &Page(2));
}

TEST_F(ConvertWizardTest, ALogFileThatCannotBeWrittenIsRefusedAndCleared) {
    StartWizard("TableToTable", *Server);
    ToSummary("Customers");
    auto* logFile = On<TFileNameEdit>(2, "edtLogFile");
    const std::string earlier = File("earlier.log");
    // Worked size: "line of an earlier run\n" is 23 bytes, so an unchanged size shows choosing the
    // file did not truncate it.
    std::ofstream(earlier) << "line of an earlier run\n";
    logFile->SetFileName(QString::fromStdString(earlier));
    EXPECT_EQ(logFile->FileName().toStdString(), earlier);
    EXPECT_EQ(fs::file_size(earlier), 23u) << "choosing a log file keeps its lines";

    // A file inside a folder that does not exist, so it cannot be created.
    const std::string unwritable = File("no such folder") + "/run.log";
    QString message;
    // The refusal is a modal box raised by setting the name, so it is answered first.
    AnswerNextModal([&message](QWidget* dialog) {
        message = MessageBoxText(dialog);
        static_cast<QDialog*>(dialog)->accept();
    });
    logFile->SetFileName(QString::fromStdString(unwritable));
    test::WaitFor([&message] { return !message.isEmpty(); });
    EXPECT_TRUE(
        message.startsWith(QString::fromStdString("Can not create log file \"" + unwritable + "\": ")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(", please select another file.")) << message.toStdString();
    // A refused name is cleared rather than kept.
    EXPECT_TRUE(logFile->FileName().isEmpty());

    // a saved session's log file is set without the check; the run checks it before it starts
    {
        // Blocking the edit's signals for this scope sets the name the way a loaded session does,
        // without the check that setting it normally runs.
        QSignalBlocker asLoaded(logFile);
        logFile->SetFileName(QString::fromStdString(unwritable));
    }
    // The run checks the name itself, refuses before starting and clears it.
    message = MessageOfClick(2, "btnNext");
    EXPECT_TRUE(
        message.startsWith(QString::fromStdString("Can not create log file \"" + unwritable + "\": ")))
        << message.toStdString();
    EXPECT_EQ(Wizard->VisiblePage(), &Page(2)) << "nothing ran";
    EXPECT_TRUE(logFile->FileName().isEmpty());
}

// The source went away after a run: the next run cannot reopen it, says why and leaves no report of
// the earlier run standing as if it were this one's.
TEST_F(ConvertWizardTest, ALostConnectionThatCannotBeReopenedIsShownAndClearsTheOldReport) {
    // A server of this test's own, so it can be stopped without affecting the shared one.
    auto own = std::make_unique<test::TestSqlServer>();
    StartWizard("TableToTable", *own);
    ToSummary("Customers");
    Click(2, "btnNext");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(3));
    ASSERT_TRUE(Output().contains("Converting...")) << Output().toStdString();
    Click(3, "btnBack");
    ASSERT_EQ(Wizard->VisiblePage(), &Page(2));
    // The source server goes away while the wizard still holds the earlier connection.
    own.reset();

    // Next tries to reopen the source; the message says it failed.
    QString message = MessageOfClick(2, "btnNext");
    EXPECT_FALSE(message.isEmpty());
    // The earlier run's output is cleared, so its text does not stand as this run's.
    EXPECT_FALSE(Output().contains("Converting...")) << Output().toStdString();
    EXPECT_TRUE(Output().contains("Unable to connect")) << Output().toStdString(); // the reason, also here
}

TEST_F(ConvertWizardTest, CancelClosesEveryPageAndCloseOffersToSaveAChangedSession) {
    StartWizard("TableToTable", *Server);
    // Cancel on the first page closes the whole wizard and shows no page.
    Click(0, "btnCancel");
    EXPECT_TRUE(Wizard->Closed()) << "no question when the wizard is cancelled";
    EXPECT_EQ(Wizard->VisiblePage(), nullptr);

    // The application is still logged on, so a new wizard starts without a fresh logon.
    Wizard = std::make_unique<T1To1Wizard>("TableToTable");
    Wizard->Start();
    ToSummary("Customers");
    Click(2, "btnNext");
    QString question;
    AnswerNextModal([&question](QWidget* dialog) {
        question = MessageBoxText(dialog);
        // No: the session is not saved, and the wizard still closes.
        QTest::mouseClick(static_cast<QMessageBox*>(dialog)->button(QMessageBox::No), Qt::LeftButton);
    });
    // After a run the session counts as changed, so Close asks to save it first.
    Click(3, "btnClose");
    EXPECT_TRUE(question.startsWith("Save changed session now?")) << question.toStdString();
    EXPECT_TRUE(Wizard->Closed());
}

TEST_F(ConvertWizardTest, MainWindowRunsTheWizardAndASavedSessionOpensOnItsSummary) {
    StartWizard("TableToTable", *Server);
    ToSummary("Customers");
    Click(2, "btnNext");
    const std::string sessionFile = File("from main window.uld");
    SaveSessionAs(sessionFile);
    Wizard.reset();
    // LogonOnFirstShow is off, so Logon is called explicitly, with its dialog accepted.
    TMainForm form(*App);
    form.LogonOnFirstShow = false;
    AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    form.Logon();

    QString firstPage;
    // The action's wizard opens on its first page, which is recorded and closed.
    AnswerNextModal([&firstPage](QWidget* page) {
        firstPage = page->objectName();
        page->close();
    });
    form.Actions().Action("actTableToTable")->trigger();
    EXPECT_EQ(firstPage, "OpenTableDlg");

    // What the session actions call once the file is chosen.
    QString startPage, summary;
    AnswerModalNamed("PreviewSummaryDlg", [&](QWidget* page) {
        startPage = page->objectName();
        summary = page->findChild<QPlainTextEdit*>("memSummary")->toPlainText();
        page->close();
    });
    // Given a session file, the wizard opens straight on its summary page, which names the
    // session's source table.
    RunConvertWizard(TStartTaskDlg::skTable, sessionFile);
    EXPECT_EQ(startPage, "PreviewSummaryDlg");
    EXPECT_TRUE(summary.contains("dbo.Customers")) << summary.toStdString();
    test::StopAnsweringModals();
}

TEST_F(ConvertWizardTest, PartOfTheRowsSkipsAndTakesTheGivenCounts) {
    StartWizard("TableToTable", *Server);
    ToSummary("Customers");
    auto* rows = On<QSpinBox>(2, "edtConvertRows");
    // The row counts only show once "Part" is chosen.
    EXPECT_FALSE(rows->isVisible());
    Choose(On<QComboBox>(2, "cbbConvertRows"), "Part");
    EXPECT_TRUE(rows->isVisible());
    EXPECT_TRUE(On<QLabel>(2, "lblSkipRows")->isVisible());
    rows->setValue(2);
    On<QSpinBox>(2, "edtSkipRows")->setValue(1);
    Click(2, "btnNext");
    // Worked case: skipping 1 row and taking 2 converts rows 2 and 3 of the 5.
    EXPECT_EQ(Rows(TargetFile, "select CustomerId from Customers order by 1"), "2\n3\n");
    // The same choices are kept in the wizard's session.
    const TConvertRowsSelectOptions& options = Wizard->Session().GetRowsSelectOptions();
    EXPECT_EQ(options.LoadRowsType, "Part");
    EXPECT_EQ(options.LoadRows, 2);
    EXPECT_EQ(options.SkipRows, 1);
}

class ConvertWizardLongRunTest : public ConvertWizardTest {
protected:
    // Enough rows, from a server slowed by a delay per packet, for the run to still be going when
    // Stop or Close is used.
    static constexpr int TotalRows = 20000;
    void SetUp() override {
        ConvertWizardTest::SetUp();
        Exec(TargetFile, "CREATE TABLE Big (Id INTEGER PRIMARY KEY, Name TEXT)");
        SlowServer = std::make_unique<test::TestSqlServer>(
            test::FixtureText{
                "CREATE TABLE dbo.Big (Id int NOT NULL PRIMARY KEY, Name nvarchar(50) NOT NULL)\n"
                "GENERATE 20000 ROWS INTO dbo.Big (Id = ROW, Name = N'Name {row}')\n"},
            std::vector<std::string>{"--packet-delay-ms", "160"});
        // Each test starts on the summary page; Next on page 2 starts the run.
        StartWizard("TableToTable", *SlowServer);
        ToSummary("Big");
    }
    // Calls act once the run has converted some rows.
    void WhenRunning(std::function<void()> act) {
        // The timer is parented to page 3 and so is deleted with it. It must be set up before
        // Next, because the click returns only after the run ends, and it fires from the events
        // handled during the run.
        auto* poll = new QTimer(&Page(3));
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, act] {
            // A progress value above zero means some rows are converted; until then the timer
            // keeps polling every 10 ms.
            if (On<QProgressBar>(3, "pbConvert")->value() <= 0)
                return;
            // Stopped first so the action runs only once.
            poll->stop();
            act();
        });
        poll->start(10);
    }
    std::unique_ptr<test::TestSqlServer> SlowServer;
};

TEST_F(ConvertWizardLongRunTest, StopEndsTheRunBetweenRowsAndKeepsTheCommittedRows) {
    bool stopEnabled = false;
    QString titleWhileStopping;
    const QString title = QApplication::applicationDisplayName();
    // While running, Stop is the only one of Stop, Close and Back that is enabled; Stop is then
    // clicked and the title read as it stops.
    WhenRunning([this, &stopEnabled, &titleWhileStopping] {
        stopEnabled = On<QPushButton>(3, "btnStop")->isEnabled() &&
                      !On<QPushButton>(3, "btnClose")->isEnabled() &&
                      !On<QPushButton>(3, "btnBack")->isEnabled();
        Click(3, "btnStop");
        titleWhileStopping = QApplication::applicationDisplayName();
    });
    Click(2, "btnNext");
    EXPECT_TRUE(stopEnabled) << "while running only Stop is enabled";
    EXPECT_TRUE(Output().contains("Stopped")) << Output().toStdString();
    EXPECT_EQ(titleWhileStopping, "ZandolinConvert Stop");
    // The application's title is restored once the run has ended.
    EXPECT_EQ(QApplication::applicationDisplayName(), title) << "the title comes back after the run";
    // Stop ends the run early, yet the rows already committed stay: fewer than 20000, more than
    // none.
    const int converted = std::stoi(Rows(TargetFile, "select count(*) from Big"));
    EXPECT_LT(converted, TotalRows);
    EXPECT_GT(converted, 0) << "committed batches stay";
    EXPECT_TRUE(On<QPushButton>(3, "btnClose")->isEnabled());
    EXPECT_FALSE(On<QPushButton>(3, "btnStop")->isEnabled());
}

TEST_F(ConvertWizardLongRunTest, CloseWhileRunningAsksFirst) {
    QString question;
    // Closing the running page raises a question, which is answered Yes.
    WhenRunning([this, &question] {
        AnswerNextModal([&question](QWidget* dialog) {
            question = MessageBoxText(dialog);
            QTest::mouseClick(static_cast<QMessageBox*>(dialog)->button(QMessageBox::Yes), Qt::LeftButton);
        });
        Page(3).close();
    });
    Click(2, "btnNext");
    EXPECT_EQ(question, "Stop converting and close?");
    // Yes stops the run and closes the wizard, leaving no page visible.
    EXPECT_TRUE(Wizard->Closed());
    EXPECT_EQ(Wizard->VisiblePage(), nullptr);
}

} // namespace
} // namespace zandolin
