/*
 * Drives the table designer and checks what it creates, both from the main window's tree menus and
 * directly through TCreateTableCommand. Each test registers a handler for the designer with
 * AnswerNextModal before the action that opens it, and checks the values that handler captured by
 * reference once the action returns. Inside the handler, the grids are filled with TypeIntoCell
 * and ToggleCell, and PressOk clicks OK after queueing a handler for the "Sql Message" dialog that
 * the creation shows. The checks cover the SQL text shown, the reloaded trees and the table that
 * ends up in the SQLite file or on the test server. DesignerCommandTest seeds the designer from a
 * TTableCreateHelper and binds the creator to the target file's executor.
 */
#include "DBToolsTest.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "schema/UCreateTableCommand.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"
#include "schema/UTableInfoMapper.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDesignGridModel.h"

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

namespace zandolin::test {
namespace {

using C = TColumnGridModel::TColumn;
using I = TIndexGridModel::TColumn;

// What "Sql Message" showed.
struct TOutcome {
    QString Message;
    QString Sql;
    // Read right after the OK click: false when a successful creation closed the designer, true
    // when a failure kept it open.
    bool DesignerStillOpen = false;
};

// Presses OK in the designer and closes "Sql Message", which the creation shows.
TOutcome PressOk(QWidget* designer) {
    // Held through a shared pointer so that the handler, which is stored as a copy, writes into
    // the same object this function returns.
    auto outcome = std::make_shared<TOutcome>();
    AnswerNextModal([outcome](QWidget* message) {
        // Any other dialog, such as a message box from a failed check, is recorded as a failure
        // and rejected so that it closes.
        if (!message->findChild<QLabel*>("txtMessage")) {
            ADD_FAILURE() << "not Sql Message but: " << MessageBoxText(message).toStdString();
            static_cast<QDialog*>(message)->reject();
            return;
        }
        outcome->Message = Find<QLabel>(message, "txtMessage")->text();
        outcome->Sql = Find<QsciScintilla>(message, "edtSql")->text();
        Find<QPushButton>(message, "btnClose")->click();
    });
    // The handler queued above has already closed the message by the time the click returns, so
    // the outcome is complete when it is returned.
    Find<QPushButton>(designer, "btnOK")->click();
    outcome->DesignerStillOpen = designer->isVisible();
    return *outcome;
}

void AddColumn(QWidget* designer, const QString& name, const QString& type,
               const QString& defaultValue = {}) {
    auto* grid = Find<QTableView>(designer, "grdColumns");
    // The inserted row becomes the grid's current row, and its index is read from there.
    Find<QToolButton>(designer, "btnInsertColumn")->click();
    const int row = grid->currentIndex().row();
    TypeIntoCell(grid, row, C::gcName, name);
    TypeIntoCell(grid, row, C::gcType, type);
    // An empty default leaves the cell untouched.
    if (!defaultValue.isEmpty())
        TypeIntoCell(grid, row, C::gcDefault, defaultValue);
}

void AddIndex(QWidget* designer, const QString& name, const QString& columns, bool unique) {
    // Switches to the second tab because OpenCellEditor only finds visible editors, and the index
    // grid is visible only on that tab.
    Find<QTabWidget>(designer, "pcTable")->setCurrentIndex(1);
    auto* grid = Find<QTableView>(designer, "grdIndexes");
    Find<QToolButton>(designer, "btnInsertIndex")->click();
    const int row = grid->currentIndex().row();
    TypeIntoCell(grid, row, I::icName, name);
    TypeIntoCell(grid, row, I::icColumns, columns);
    // Rows keep their initial kind when unique; "N" is typed only for a non-unique index.
    if (!unique)
        TypeIntoCell(grid, row, I::icKind, "N");
}

// A key column that counts up, as the user ticks it.
void MakeAutoIncrementKey(QWidget* designer, int row) {
    auto* grid = Find<QTableView>(designer, "grdColumns");
    // The order matters: the primary key needs the column to be not null first, as the test at 760
    // shows when the key is dropped from a column that takes NULL.
    for (int column : {C::gcNotNull, C::gcPrimaryKey, C::gcIdentity})
        ToggleCell(grid, row, column);
}

void WatchModels(QWidget* designer) {
    // The testers are children of the designer, so they go away with it. Fatal mode stops the test
    // at the first broken model rule during the edits.
    for (const char* name : {"grdColumns", "grdIndexes", "grdForeignKeys"})
        new QAbstractItemModelTester(Find<QTableView>(designer, name)->model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal, designer);
}

TEST_F(DBToolsTest, DesignerCreatesATableInTheSqliteFileFromScratch) {
    TOutcome outcome;
    bool schemaShown = true;
    AnswerNextModal([&](QWidget* designer) {
        WatchModels(designer);
        // A SQLite target is expected to hide the schema box.
        schemaShown = Find<QComboBox>(designer, "cbbSchema")->isVisible();
        QTest::keyClicks(Find<QLineEdit>(designer, "edtTableName"), "Order");
        AddColumn(designer, "Id", "INTEGER");
        MakeAutoIncrementKey(designer, 0);
        AddColumn(designer, "Group", "TEXT", "none");
        // The non-ASCII name goes through the insert path of TypeIntoCell, not through key events.
        AddColumn(designer, "Größe", "NUMERIC");
        AddIndex(designer, "ix_group", "Group, Größe", false);
        outcome = PressOk(designer);
    });
    MenuItem("Target", "Create Table")->trigger();

    EXPECT_FALSE(schemaShown) << "a SQLite file has no schemas";
    EXPECT_EQ(outcome.Message, "Table created.");
    EXPECT_FALSE(outcome.DesignerStillOpen);
    // On SQLite the identity becomes AUTOINCREMENT on the key column, and the index name gets
    // "_Order", the table name, appended.
    EXPECT_EQ(outcome.Sql, "create table [Order] (\n"
                           "[Id] INTEGER not null  PRIMARY KEY AUTOINCREMENT,\n"
                           "[Group] TEXT DEFAULT 'none' ,\n"
                           "[Größe] NUMERIC\n"
                           ")\n"
                           "create index ix_group_Order on [Order] ([Group],[Größe])\n");
    EXPECT_EQ(Tables("Target"), QStringList({"Order", "Shipped"})) << "the tree is reloaded";
    EXPECT_EQ(RunSqlite("PRAGMA table_info(\"Order\")"),
              QStringList({"0|Id|INTEGER|1|NULL|1", "1|Group|TEXT|0|'none'|0", "2|Größe|NUMERIC|0|NULL|0"}));
    EXPECT_EQ(RunSqlite("PRAGMA index_info(ix_group_Order)"), QStringList({"0|1|Group", "1|2|Größe"}));
}

TEST_F(DBToolsTest, DesignerCreatesATableOnTheServerInTheChosenSchema) {
    auto* schemas = Find<QComboBox>(Form.get(), "cbbSourceSchema");
    schemas->setCurrentIndex(schemas->findText("Lager"));
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a user's
    // pick would.
    emit schemas->activated(schemas->currentIndex());

    TOutcome outcome;
    QString preselected;
    AnswerNextModal([&](QWidget* designer) {
        preselected = Find<QComboBox>(designer, "cbbSchema")->currentText();
        QTest::keyClicks(Find<QLineEdit>(designer, "edtTableName"), "Bestellung");
        AddColumn(designer, "Nummer", "int");
        MakeAutoIncrementKey(designer, 0);
        AddColumn(designer, "Artikel", "nvarchar(50)", "?");
        AddIndex(designer, "ux_artikel", "Artikel", true);
        outcome = PressOk(designer);
    });
    MenuItem("Source", "Create Table")->trigger();

    EXPECT_EQ(preselected, "Lager") << "the schema chosen in the tree";
    EXPECT_EQ(outcome.Message, "Table created.") << outcome.Sql.toStdString();
    // On the server the identity is IDENTITY and the key is a named constraint pk_<table>. The
    // index keeps its typed name, with no table suffix.
    EXPECT_EQ(outcome.Sql, "create table [Lager].[Bestellung] (\n"
                           "[Nummer] int not null  IDENTITY,\n"
                           "[Artikel] nvarchar(50) DEFAULT '?' ,\n"
                           "CONSTRAINT pk_Bestellung PRIMARY KEY([Nummer])\n"
                           ")\n"
                           "create unique index ux_artikel on [Lager].[Bestellung] ([Artikel])\n");
    EXPECT_TRUE(Tables("Source").contains("Bestellung")) << Tables("Source").join(", ").toStdString();
    // The server lives as long as the test suite.
    App->GetSourceDBObjectFactory()->GetExecutor()->Execute("drop table [Lager].[Bestellung]");
}

// The name clashes with the Shipped table that SetUp creates. Because the failure keeps the
// designer open, the handler cancels it itself.
TEST_F(DBToolsTest, AFailingCreateTableIsReportedAndTheDesignerStaysOpen) {
    TOutcome outcome;
    AnswerNextModal([&](QWidget* designer) {
        QTest::keyClicks(Find<QLineEdit>(designer, "edtTableName"), "Shipped");
        AddColumn(designer, "Id", "INTEGER");
        outcome = PressOk(designer);
        Find<QPushButton>(designer, "btnCancel")->click();
    });
    MenuItem("Target", "Create Table")->trigger();

    EXPECT_TRUE(outcome.Message.startsWith("Table create failed.\n")) << outcome.Message.toStdString();
    EXPECT_TRUE(outcome.Message.contains("already exists")) << "with the database's message";
    EXPECT_TRUE(outcome.Sql.startsWith("create table [Shipped]"));
    EXPECT_TRUE(outcome.DesignerStillOpen);
    // Shipped still has its two columns, Id and Note.
    EXPECT_EQ(RunSqlite("PRAGMA table_info(Shipped)").size(), 2) << "the old table is untouched";
}

// The designer without the main window: a creator for the target file and a command that feeds it.
class DesignerCommandTest : public DBToolsTest {
protected:
    void SetUp() override {
        // The base SetUp logs on first, so the target factory, its executor and its dictionary
        // exist below.
        DBToolsTest::SetUp();
        TDBObjectFactory& target = *App->GetDestDBObjectFactory();
        Creator = TDBObjectFactory::CreateTableCreator(target.GetDBType());
        Creator->SetExecutor(target.GetExecutor());
        auto dialog = std::make_unique<TCreateTableDlg>();
        // The dialog is moved into the command, so Designer stays valid only while Command lives.
        Designer = dialog.get();
        Command = std::make_unique<TCreateTableCommand>(std::move(dialog));
        Command->SetDictionary(target.GetDictionary());
        // Helper is a member, so the pointer handed to the command stays valid for the whole test.
        Command->SetHelper(&Helper);
        Command->SetTableCreator(Creator.get());
    }
    void TearDown() override {
        // The command, and the designer with it, is destroyed before the form and the application
        // it belongs to.
        Command.reset();
        DBToolsTest::TearDown();
    }

    QTableView* Columns() const { return Find<QTableView>(Designer, "grdColumns"); }
    QStringList ColumnTexts(int column) const {
        QStringList texts;
        for (int row = 0; row < Columns()->model()->rowCount(); ++row)
            texts << Cell(Columns(), row, column);
        return texts;
    }

    std::unique_ptr<TTableCreator> Creator;
    TTableCreateHelper Helper;
    TCreateTableDlg* Designer = nullptr;
    std::unique_ptr<TCreateTableCommand> Command;
};

TEST_F(DesignerCommandTest, ASourceTableDescriptionBecomesTheTargetTable) {
    TTableInfoMapper mapper(App->GetSourceDBObjectFactory()->GetDictionary());
    // Maps the source's dbo.Customers to target types, with no target schema and the same table
    // name.
    std::unique_ptr<TTableInfo> info =
        mapper.Map(App->GetSourceDBType(), "dbo", "Customers", App->GetDestDBType(), "", "Customers");
    TOutcome outcome;
    QStringList names, indexes;
    AnswerNextModal([&](QWidget* designer) {
        WatchModels(designer);
        names = ColumnTexts(C::gcName);
        auto* indexGrid = Find<QTableView>(designer, "grdIndexes");
        for (int row = 0; row < indexGrid->model()->rowCount(); ++row)
            indexes << Cell(indexGrid, row, I::icName) + "=" + Cell(indexGrid, row, I::icColumns) + " " +
                           Cell(indexGrid, row, I::icKind);
        outcome = PressOk(designer);
    });
    // Returns true only when the table was created.
    EXPECT_TRUE(Command->ExecuteForTableInfo(*info));

    EXPECT_EQ(names, QStringList({"CustomerId", "Full_Name", "Email", "City", "Country", "Credit", "IsActive",
                                  "CreatedAt"}));
    EXPECT_EQ(indexes, QStringList({"UQ_Customers_Email=Email UNIQUE", "IX_Customers_City=City NON_UNIQUE"}));
    EXPECT_EQ(outcome.Message, "Table created.") << outcome.Sql.toStdString();
    EXPECT_EQ(RunSqlite("SELECT name, type, pk, dflt_value FROM pragma_table_info('Customers')"),
              QStringList({"CustomerId|INTEGER|1|NULL", "Full_Name|nvarchar(100)|0|NULL",
                           "Email|varchar(200)|0|NULL", "City|nvarchar(60)|0|NULL", "Country|char(2)|0|'FR'",
                           "Credit|decimal blob(19,4)|0|0", "IsActive|boolean|0|'1'",
                           "CreatedAt|datetime|0|datetime('now','localtime')"}));
    RunSqlite("INSERT INTO Customers (Full_Name) VALUES ('x')");
    // CustomerId 1 comes from the INTEGER PRIMARY KEY. A value of 1 for the LIKE shows that the
    // time default produced a text starting with a year 2xxx.
    EXPECT_EQ(RunSqlite("SELECT CustomerId, Country, CreatedAt LIKE '2%' FROM Customers"),
              QStringList({"1|FR|1"}))
        << "identity and defaults work, the time default is a time";
    // Indexes that SQLite makes by itself for constraints have no sql and are left out, so only
    // the designer's two indexes remain, each with the table name appended.
    EXPECT_EQ(RunSqlite("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY 1"),
              QStringList({"IX_Customers_City_Customers", "UQ_Customers_Email_Customers"}));
}

TEST_F(DesignerCommandTest, ColumnsThatCleanToOneNameAreMadeUniqueAndTheTypeModeSwitchesTypes) {
    Helper.TableName = "Order Notes";
    // The space and the hyphen both clean to "Order_Id", so the second one gets the suffix _001.
    Helper.MappedColumns = TStringList{"Order Id=INTEGER", "Order-Id=TEXT", "Note=CLOB"};
    QString tableName;
    QStringList names, typesAfterMode, typesAfterAutoDetect;
    AnswerNextModal([&](QWidget* designer) {
        tableName = Find<QLineEdit>(designer, "edtTableName")->text();
        names = ColumnTexts(C::gcName);
        auto* mode = Find<QComboBox>(designer, "cbbFieldTypeMode");
        EXPECT_EQ(mode->itemText(0), "Auto Detect");
        mode->setFocus();
        // Down picks the entry after Auto Detect, which turns every column into nvarchar(255). Up
        // goes back to Auto Detect and brings the mapped types back.
        QTest::keyClick(mode, Qt::Key_Down);
        typesAfterMode = ColumnTexts(C::gcType);
        QTest::keyClick(mode, Qt::Key_Up);
        typesAfterAutoDetect = ColumnTexts(C::gcType);
        static_cast<QDialog*>(designer)->reject();
    });
    // Rejecting the designer makes Execute return false.
    EXPECT_FALSE(Command->Execute());

    EXPECT_EQ(tableName, "Order_Notes");
    EXPECT_EQ(names, QStringList({"Order_Id", "Order_Id_001", "Note"}));
    EXPECT_EQ(typesAfterMode, QStringList({"nvarchar(255)", "nvarchar(255)", "nvarchar(255)"}));
    EXPECT_EQ(typesAfterAutoDetect, QStringList({"INTEGER", "TEXT", "CLOB"}));
}

TEST_F(DesignerCommandTest, ChecksStopOnTheFirstProblemWithTheFocusOnIt) {
    Helper.TableName = "T";
    Helper.MappedColumns = TStringList{"ID=INTEGER", "X=TEXT"};
    QStringList messages;
    QModelIndex focused;
    AnswerNextModal([&](QWidget* designer) {
        // Each check shows a modal box, so a handler is queued just before every click that should
        // raise one.
        auto answer = [&] {
            AnswerNextModal([&](QWidget* box) {
                messages << MessageBoxText(box);
                static_cast<QDialog*>(box)->accept();
            });
        };
        // Duplicates row 0's name. The message counts rows from 1, and the focus goes to the
        // duplicate's name cell.
        TypeIntoCell(Columns(), 1, C::gcName, "ID");
        answer();
        Find<QPushButton>(designer, "btnOK")->click();
        focused = Columns()->currentIndex();

        TypeIntoCell(Columns(), 1, C::gcName, "Id");
        TypeIntoCell(Columns(), 1, C::gcType, "CLOB");
        ToggleCell(Columns(), 1, C::gcNotNull);
        // A primary key on a CLOB column is refused when OK is pressed, and the tick is taken off.
        ToggleCell(Columns(), 1, C::gcPrimaryKey);
        answer();
        Find<QPushButton>(designer, "btnOK")->click();
        EXPECT_FALSE(IsChecked(Columns(), 1, C::gcPrimaryKey)) << "the key is taken off";

        ToggleCell(Columns(), 0, C::gcNotNull);
        ToggleCell(Columns(), 0, C::gcPrimaryKey);
        // Unticking not null after ticking the key removes the key again.
        ToggleCell(Columns(), 0, C::gcNotNull);
        EXPECT_FALSE(IsChecked(Columns(), 0, C::gcPrimaryKey)) << "no key on a column that takes NULL";

        Columns()->clearSelection();
        // With no current cell, the delete button asks the user to select a column instead.
        Columns()->setCurrentIndex({});
        answer();
        Find<QToolButton>(designer, "btnDeleteColumn")->click();
        Find<QPushButton>(designer, "btnCancel")->click();
    });
    EXPECT_FALSE(Command->Execute());

    EXPECT_EQ(messages, QStringList({"Duplicate column name \"ID\" at row 1 and row 2",
                                     "can not set primary key to data type CLOB",
                                     "Please select the COLUMN you want to delete."}));
    EXPECT_EQ(focused.row(), 1);
    EXPECT_EQ(focused.column(), C::gcName);
}

TEST_F(DesignerCommandTest, TheSqlViewShowsTheStatementsWithoutRunningThem) {
    Helper.TableName = "Notes";
    Helper.MappedColumns = TStringList{"Id=INTEGER", "Body=TEXT"};
    QString sql, caption, captionBack;
    bool formShownAgain = false, sqlShownByClick = false;
    AnswerNextModal([&](QWidget* designer) {
        auto* change = Find<QToolButton>(designer, "btnChangeView");
        // The caption names the view a click would switch to, so it reads "View Form" while the
        // SQL is shown.
        EXPECT_EQ(change->text(), "View SQL"); // what a click shows
        Find<QAction>(designer, "actViewSql")->trigger();
        caption = change->text();
        sql = Find<QsciScintilla>(designer, "synSql")->text();
        EXPECT_TRUE(Find<QsciScintilla>(designer, "synSql")->isVisible());
        Find<QAction>(designer, "actViewForm")->trigger();
        captionBack = change->text();
        change->click();
        sqlShownByClick = Find<QsciScintilla>(designer, "synSql")->isVisible();
        change->click();
        formShownAgain = Find<QTableView>(designer, "grdColumns")->isVisible();
        static_cast<QDialog*>(designer)->reject();
    });
    Command->Execute();

    EXPECT_EQ(caption, "View Form");
    // No key, default or not null was set, so the statement lists only names and types.
    EXPECT_EQ(sql, "create table [Notes] (\n[Id] INTEGER,\n[Body] TEXT\n)\n");
    EXPECT_EQ(captionBack, "View SQL");
    EXPECT_TRUE(sqlShownByClick);
    EXPECT_TRUE(formShownAgain);
    // Showing the SQL and then rejecting the designer leaves the file without the table.
    EXPECT_TRUE(RunSqlite("SELECT name FROM sqlite_master WHERE name = 'Notes'").isEmpty());
}

} // namespace
} // namespace zandolin::test
