/*
 * Drives a TSqlForm window as a user would, against two databases. One is a SQLite file rebuilt
 * for each test in a temporary folder named by process; the other is a SQL Server test server
 * started once for the whole suite. Each test gets a TTestZandolin logged on to both. OpenForm
 * binds a window to the target or source object factory and shows it; RunText sets the text,
 * clicks Run and waits until the window is idle. Exec and Scalar open the SQLite file through the
 * sqlite3 API, so checks see what was committed rather than what the grid shows. Modal dialogs are
 * answered by callbacks registered with AnswerNextModal before the action that opens them.
 */
#include "base/USqlMruList.h"
#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UQueryResultModel.h"
#include "ui/USqlForm.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::AnswerNextModal;
using test::MessageBoxText;

class SqlFormTest : public testing::Test {
protected:
    // The server is created before the first test of the suite and destroyed after the last, so
    // every test shares it.
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        // The folder name carries the process id and is reused by each test of that process;
        // create_directories does not fail when the folder already exists, and TearDown removes
        // it.
        Folder = fs::temp_directory_path() / ("zandolin-sqlform-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        TargetFile = (Folder / "target.db").string();
        // Each test starts with three rows of t, where the blob is set only in the first row and
        // the name is NULL in the third, plus a table whose name and second column contain blanks.
        Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
             "INSERT INTO t VALUES (1, 'one', x'00FF'), (2, 'two', NULL), (3, NULL, NULL);"
             "CREATE TABLE [Order Details] (n INTEGER, [Unit Price] REAL);"
             "INSERT INTO [Order Details] VALUES (1, 2.5);");
        App = std::make_unique<test::TTestZandolin>();
        // Logon comes after the tables exist in the target file.
        App->LogonBothSides(*Server, TargetFile);
    }
    void TearDown() override {
        // The window goes before the application whose factory it uses, and both before the folder
        // holding the database file.
        Form.reset();
        App.reset();
        fs::remove_all(Folder);
    }

    // Exec runs on a connection of its own; a failing statement leaves its message in error, which
    // fails the expectation and is then freed.
    void Exec(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(TargetFile.c_str(), &db);
        char* error = nullptr;
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(error, nullptr) << error;
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::string Scalar(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(TargetFile.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        // Scalar gives the text of the first column of the first row, or an empty string when
        // there is no row or the value is NULL.
        std::string value = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0)
                                ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                                : "";
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    // A window on the target (SQLite) or the source (SQL Server), shown offscreen.
    TSqlForm& OpenForm(bool source = false) {
        Form = std::make_unique<TSqlForm>();
        Form->SetDatabase(source ? App->GetSourceDBObjectFactory() : App->GetDestDBObjectFactory());
        Form->resize(900, 600);
        Form->show();
        // The window is made active and the editor focused, so that key clicks sent by later steps
        // reach the editor.
        QApplication::setActiveWindow(Form.get());
        Editor()->setFocus();
        return *Form;
    }
    TSqlForm& RunText(const QString& text, bool source = false) {
        // An existing window is reused, so source only takes effect when no window exists yet;
        // tests that switch databases reset Form first.
        TSqlForm& form = Form ? *Form : OpenForm(source);
        form.SetSql(text);
        QTest::mouseClick(Child<QWidget>("tbRun"), Qt::LeftButton);
        WaitUntilDone();
        return form;
    }
    void WaitUntilDone() const {
        // The test fails if the window is still running when WaitFor gives up.
        EXPECT_TRUE(test::WaitFor([&] { return !Form->IsRunning(); }));
    }

    template <class T> T* Child(const char* name) const {
        T* child = Form->findChild<T*>(name);
        // A missing widget fails the expectation, but null is still returned to the caller.
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QsciScintilla* Editor() const { return Child<QsciScintilla>("edtSql"); }
    QTableView* Grid() const { return Child<QTableView>("SqlGrid"); }
    QString Info() const { return Child<QPlainTextEdit>("memInfo")->toPlainText(); }
    QString Status() const { return Child<QLabel>("StatusPanel")->text(); }
    QString StatusMessage() const { return Child<QLabel>("StatusMessage")->text(); }
    bool ShowsGrid() const {
        // The result stack shows pnlGrid for a result set and another page for messages.
        return Child<QStackedWidget>("pnlResult")->currentWidget() == Child<QWidget>("pnlGrid");
    }
    QColor InfoColor() const { return Child<QPlainTextEdit>("memInfo")->palette().color(QPalette::Text); }
    // Cell reads through the grid's current model, so after a tab switch it reads the result of
    // that tab.
    QString Cell(int row, int column) const { return Grid()->model()->index(row, column).data().toString(); }

    static std::unique_ptr<test::TestSqlServer> Server;
    fs::path Folder;
    std::string TargetFile;
    std::unique_ptr<test::TTestZandolin> App;
    std::unique_ptr<TSqlForm> Form;
};

std::unique_ptr<test::TestSqlServer> SqlFormTest::Server;

TEST_F(SqlFormTest, ATextThatStartsWithSelectOrPragmaRunsAsAQueryAnythingElseAsAScript) {
    struct TCase {
        const char* Text;
        bool Query;
        // An empty Status only leaves the check that the panel ends in " second(s)"; the script
        // case needs no status and uses nullptr.
        const char* Status; // start of the status panel for a query
    } cases[] = {
        {"  \n SELECT id, name FROM t ORDER BY id", true, "3 record(s)  "},
        {"pragma table_info(t)", true, ""}, // no record count for a pragma
        {"select id, ' pivot' as p from t", true, ""},
        {"update t set name = name || '!' where id < 3", false, nullptr},
    };
    for (const TCase& c : cases) {
        // All cases run in the same window, one after another.
        RunText(c.Text);
        EXPECT_EQ(ShowsGrid(), c.Query) << c.Text << Info().toStdString();
        if (c.Query) {
            EXPECT_TRUE(Status().startsWith(c.Status)) << c.Text << ": " << Status().toStdString();
            EXPECT_TRUE(Status().endsWith(" second(s)")) << Status().toStdString();
            EXPECT_FALSE(Cell(0, 0).isEmpty());
            QAbstractItemModelTester tester(Grid()->model(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        } else {
            // A script's messages are two lines: the affected count, then the elapsed time.
            QStringList lines = Info().split('\n');
            ASSERT_EQ(lines.size(), 2) << Info().toStdString();
            EXPECT_EQ(lines[0], "2 Affected");
            EXPECT_TRUE(lines[1].endsWith(" seconds. "));
        }
    }
    // Name 'one!' proves the update was committed to the file, not only shown.
    EXPECT_EQ(Scalar("select name from t where id = 1"), "one!");
}

TEST_F(SqlFormTest, AScriptReportsItsProgressEveryThousandRowsAndItsTotal) {
    // The delete matches no row, so the affected total counts only the 2500 inserts.
    QString script = "delete from t where 0;\npragma synchronous = off;\n"; // quick on any disk
    for (int i = 0; i < 2500; ++i)
        script += QString("insert into t (name) values ('r%1');\n").arg(i);
    OpenForm();
    QStringList progress;
    auto* memo = Child<QPlainTextEdit>("memInfo");
    // Each distinct first line that begins "Executing... " is recorded once, however often the
    // memo repeats it.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] {
        QString first = memo->toPlainText().section('\n', 0, 0);
        if (first.startsWith("Executing... ") && !progress.contains(first))
            progress << first;
    });
    RunText(script);
    // 2500 inserts cross the 1000 and 2000 marks only, and the final total replaces the progress
    // line.
    EXPECT_EQ(progress, QStringList({"Executing... 1000 Affected", "Executing... 2000 Affected"}));
    EXPECT_TRUE(Info().startsWith("2500 Affected\n")) << Info().toStdString();
    EXPECT_EQ(InfoColor(), QColor(Qt::black));
}

TEST_F(SqlFormTest, AFailingStatementEndsTheScriptInRedAndAFailingQueryShowsItsMessage) {
    // The second statement fails, so the third must never run.
    RunText(
        "insert into t (name) values ('a');\ninsert into missing values (1);\ninsert into t (name) values "
        "('b');");
    EXPECT_FALSE(ShowsGrid());
    EXPECT_TRUE(Info().startsWith("no such table: missing")) << Info().toStdString();
    // The error comes first, then a blank line, then the count of the one statement that ran
    // before it.
    EXPECT_TRUE(Info().contains("\n\n1 Affected\n")) << Info().toStdString();
    EXPECT_EQ(InfoColor(), QColor(Qt::red));
    // Only 'a' reached the table.
    EXPECT_EQ(Scalar("select count(*) from t where name in ('a', 'b')"), "1");

    // A failing query shows the message page, not the grid.
    RunText("select * from nowhere");
    EXPECT_FALSE(ShowsGrid());
    EXPECT_TRUE(Info().startsWith("no such table: nowhere")) << Info().toStdString();
    EXPECT_EQ(InfoColor(), QColor(Qt::red));
    // the window goes on working
    RunText("select 1 as one");
    EXPECT_TRUE(ShowsGrid());
    EXPECT_EQ(Cell(0, 0), "1");
}

TEST_F(SqlFormTest, TheEditorTheResultAndTheMessagesAreNamedForAScreenReader) {
    OpenForm();
    for (auto [control, name] : {std::pair{"edtSql", "SQL"}, {"SqlGrid", "Result"}, {"memInfo", "Messages"}})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(Child<QWidget>(control))->text(QAccessible::Name),
                  name)
            << control;
}

TEST_F(SqlFormTest, OnlyTheSelectedTextRuns) {
    OpenForm();
    Form->SetSql("select 1 as first;\nselect 2 as second");
    Editor()->setSelection(1, 0, 1, 18);
    QTest::keyClick(Editor(), Qt::Key_F5);
    WaitUntilDone();
    EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "second");
}

TEST_F(SqlFormTest, DefinedValuesAndAskedMacrosAreSubstituted) {
    // DEFINE sets tab and col, with or without blanks around "="; && substitutes the defined
    // values.
    RunText("DEFINE tab=t col = name\nselect &&col from &&tab where id = 2");
    ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
    EXPECT_EQ(Cell(0, 0), "two");

    QString title, prompt;
    // A single & asks for its value in a "Set Value" input dialog, answered here with 3.
    AnswerNextModal([&](QWidget* dialog) {
        auto* input = static_cast<QInputDialog*>(dialog);
        title = input->windowTitle();
        prompt = input->labelText();
        input->setTextValue("3");
        input->accept();
    });
    RunText("select id from t where id = &id");
    EXPECT_EQ(title, "Set Value");
    EXPECT_EQ(prompt, "Enter value for \"id\"");
    EXPECT_EQ(Cell(0, 0), "3");

    // a cancelled prompt gives an empty value, and the statement runs with it
    AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // With what left empty, the text becomes a plain count of t's three rows.
    RunText("select count(*) &what from t");
    EXPECT_EQ(Cell(0, 0), "3");
}

TEST_F(SqlFormTest, CopiesTheChosenColumnRowCellOrEverything) {
    RunText("select id, name from t order by id");
    QClipboard* clipboard = QApplication::clipboard();
    // The sentinel text shows whether a copy touched the clipboard.
    clipboard->setText("untouched");
    Form->CopySelection(); // nothing chosen yet
    EXPECT_EQ(clipboard->text(), "untouched");

    QHeaderView* top = Grid()->horizontalHeader();
    // Clicking the middle of the name column's header selects that whole column.
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {},
                      QPoint(top->sectionViewportPosition(1) + top->sectionSize(1) / 2, 5));
    Form->CopySelection();
    // A column copies as its header then one value per line, each ending in CRLF; the NULL name of
    // id 3 gives an empty line.
    EXPECT_EQ(clipboard->text(), "name\r\none\r\ntwo\r\n\r\n");

    QHeaderView* side = Grid()->verticalHeader();
    // Clicking the second row's header selects that row, copied tab-separated with no line end.
    QTest::mouseClick(side->viewport(), Qt::LeftButton, {},
                      QPoint(5, side->sectionViewportPosition(1) + side->sectionSize(1) / 2));
    Form->CopySelection();
    EXPECT_EQ(clipboard->text(), "2\ttwo");

    QRect cell = Grid()->visualRect(Grid()->model()->index(0, 1));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    Form->CopySelection();
    EXPECT_EQ(clipboard->text(), "one");

    // The grid's corner button selects everything, copied with a header line and CRLF after each
    // line.
    QTest::mouseClick(Grid()->findChild<QAbstractButton*>(), Qt::LeftButton);
    Form->CopySelection();
    EXPECT_EQ(clipboard->text(), "id\tname\r\n1\tone\r\n2\ttwo\r\n3\t\r\n");

    // With no rows, select-all copies nothing, and the sentinel stays.
    RunText("select id from t where id > 99");
    QTest::mouseClick(Grid()->findChild<QAbstractButton*>(), Qt::LeftButton);
    clipboard->setText("untouched");
    Form->CopySelection(); // no rows
    EXPECT_EQ(clipboard->text(), "untouched");
}

TEST_F(SqlFormTest, ALongOrBinaryCellOpensTheTextViewer) {
    RunText("select data, name from t order by id");
    // A click on the blob cell of id 1 opens a modal viewer showing its bytes as hexadecimal.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                      Grid()->visualRect(Grid()->model()->index(0, 0)).center());
    QWidget* viewer = QApplication::activeModalWidget();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Text");
    EXPECT_EQ(viewer->findChild<QPlainTextEdit*>("memText")->toPlainText(), "00FF");
    viewer->close();
}

TEST_F(SqlFormTest, SavesOpensAndRemembersSqlFiles) {
    OpenForm();
    QAction* save = Child<QAction>("tbSave");
    // With an empty editor, Save opens no file dialog.
    save->trigger(); // an empty editor is not saved: no dialog
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QString file = QString::fromStdString((Folder / "query").string());
    Form->SetSql("select 'é' as x");
    // The saved path goes to the front of the recent-files list.
    Form->SaveFile(file + ".sql");
    std::ifstream in((Folder / "query.sql").string());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "select 'é' as x");
    EXPECT_EQ(TSqlMruList().Items().front(), (Folder / "query.sql").string());

    // Clear empties the editor, and LoadFile brings the saved text back.
    Child<QAction>("tbClear")->trigger();
    EXPECT_EQ(Form->Sql(), "");
    Form->LoadFile(file + ".sql");
    EXPECT_EQ(Form->Sql(), "select 'é' as x");
}

// Typed text is not thrown away unasked: Cancel keeps the window, Save writes the text to the file it
// came from (or asks for one), Discard closes. Text the program put there closes without a question.
TEST_F(SqlFormTest, ClosingAsksToSaveTypedText) {
    std::string file = (Folder / "typed.sql").string();
    std::ofstream(file) << "select 1";
    struct TCase {
        QMessageBox::StandardButton Answer;
        bool Closes;
        const char* FileAfter;
    } cases[] = {
        {QMessageBox::Cancel, false, "select 1"},
        {QMessageBox::Save, true, "select 1 + 1"},
        {QMessageBox::Discard, true, "select 1"},
    };
    for (const TCase& c : cases) {
        // The file is rewritten for each case, since the Save case changes it.
        std::ofstream(file) << "select 1";
        OpenForm().LoadFile(QString::fromStdString(file));
        // The title is fixed so that the quoted name in the question is known.
        Form->setWindowTitle("Target SQLite: typed.sql");
        // The cursor goes after the 8 characters of "select 1", so the typed text makes "select 1
        // + 1".
        Editor()->setCursorPosition(0, 8);
        QTest::keyClicks(Editor(), " + 1");
        QString question;
        AnswerNextModal([&](QWidget* dialog) {
            question = MessageBoxText(dialog);
            static_cast<QMessageBox*>(dialog)->button(c.Answer)->click();
        });
        // close() returns false when Cancel keeps the window open.
        EXPECT_EQ(Form->close(), c.Closes);
        EXPECT_EQ(question, "Save the changes to \"Target SQLite: typed.sql\" before closing?");
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.FileAfter);
    }
    // Text set by SetSql counts as the program's, so closing asks nothing and no answer is
    // registered.
    OpenForm().SetSql("select * from t");
    EXPECT_TRUE(Form->close()); // no question: nothing waits for an answer
}

TEST_F(SqlFormTest, NamesWithBlanksAndBracketsKeepTheirQuoting) {
    RunText("select * from [Order Details]");
    ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
    // The editor keeps the bracket quoting after the run.
    EXPECT_EQ(Form->Sql(), "select * from [Order Details]");
    EXPECT_EQ(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Unit Price");

    // The window is reset so that the next one opens on the SQL Server source.
    Form.reset();
    RunText("select * from [dbo].[Order Lines] order by OrderId, [Line No]", true);
    ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
    EXPECT_TRUE(Status().startsWith("4 record(s)  ")) << Status().toStdString();
    EXPECT_EQ(Cell(3, 3), "12");
    RunText("select * from [Order Totals]");
    ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
    EXPECT_EQ(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Customer");
}

TEST_F(SqlFormTest, StopEndsAScriptBetweenStatements) {
    // 100000 inserts keep the script running long enough to be stopped after the first progress
    // line.
    QString script = "delete from t where 0;\npragma synchronous = off;\n";
    for (int i = 0; i < 100000; ++i)
        script += QString("insert into t (name) values ('s%1');\n").arg(i);
    OpenForm();
    auto* memo = Child<QPlainTextEdit>("memInfo");
    // Stop is triggered as soon as the progress shows 1000, from inside the memo's own change
    // signal.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] {
        if (memo->toPlainText().startsWith("Executing... 1000 "))
            Child<QAction>("actStop")->trigger();
    });
    // Stop is disabled while nothing runs.
    EXPECT_FALSE(Child<QAction>("actStop")->isEnabled());
    RunText(script);
    int inserted = std::stoi(Scalar("select count(*) from t where name like 's%'"));
    EXPECT_GE(inserted, 1000);
    // At least the 1000 rows before the Stop are kept, but the script did not finish.
    EXPECT_LT(inserted, 100000);
    EXPECT_TRUE(Info().contains("Stopped")) << Info().toStdString();
    // After the Stop, Run is enabled again.
    EXPECT_TRUE(Child<QAction>("actRunSql")->isEnabled());
}

// Each statement would run for minutes: the window answers meanwhile, and Stop cancels the statement
// in the database, whether it is the query, its row count or a statement of a script.
TEST_F(SqlFormTest, StopCancelsALongStatementWhileTheWindowKeepsAnswering) {
    // The recursive count to 4000000000 keeps a statement busy for minutes.
    const char* endless =
        "(with recursive c(x) as (select 1 union all select x + 1 from c where x < 4000000000) "
        "select x from c)";
    struct TCase {
        QString Text;
        bool Source;
    } cases[] = {
        {QString("select sum(x) from %1").arg(endless), false}, // its row count runs first, as long
        {QString("update t set name = (select max(x) from %1)").arg(endless), false},
        {"WAITFOR DELAY '00:05:00'", true},
        {"update dbo.Customers set City = City where 1 = 0;\nWAITFOR DELAY '00:05:00'", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Form.reset();
        OpenForm(c.Source).SetSql(c.Text);
        // Run returns while the statement is still running in the background.
        Form->Run();
        ASSERT_TRUE(Form->IsRunning());
        EXPECT_FALSE(Child<QAction>("actRunSql")->isEnabled());
        EXPECT_TRUE(Editor()->isReadOnly());
        bool timerFired = false;
        // A 50 ms timer firing proves the event loop keeps running during the statement.
        QTimer::singleShot(50, [&] { timerFired = true; });
        ASSERT_TRUE(test::WaitFor([&] { return timerFired; }));
        EXPECT_TRUE(Form->IsRunning());

        QTest::mouseClick(Child<QWidget>("tbStop"), Qt::LeftButton);
        WaitUntilDone();
        EXPECT_FALSE(ShowsGrid());
        // A cancelled statement reports "Stopped" and its count without error text, in black.
        EXPECT_TRUE(Info().startsWith("Stopped\n0 Affected\n")) << Info().toStdString(); // no error text
        EXPECT_EQ(InfoColor(), QColor(Qt::black));
        // Exactly one NULL name left (id 3) shows that the cancelled update changed nothing.
        EXPECT_EQ(Scalar("select count(*) from t where name is null"), "1");
        // the next run is not cancelled
        RunText("select 1 as one");
        ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
        EXPECT_EQ(Cell(0, 0), "1");
    }
}

// "Last" reads the rows up to the last one in the background, counted or not; Stop ends the reading.
TEST_F(SqlFormTest, LastReadsTheRowsInTheBackgroundAndStopEndsIt) {
    constexpr int Rows = 200000;
    Exec("create table big (id integer primary key, name text);"
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
         "insert into big select i, 'row ' || i from n;");
    OpenForm();
    auto* stop = Child<QAction>("actStop");
    // As in the status checks, the first text gets a record count and the second does not.
    for (const char* sql : {"select id, name from big order by id", "select id, ' pivot' as p from big"}) {
        SCOPED_TRACE(sql);
        RunText(sql);
        Child<QAction>("navLast")->trigger();
        // navLast returns before the 200000 rows are read.
        EXPECT_LT(Form->ResultModel()->FetchedRows(), Rows) << "the window did not wait for the rows";
        EXPECT_TRUE(stop->isEnabled());
        // Once the reading ends, the current row is the last one, 199999, holding id 200000, and
        // Stop is disabled again.
        ASSERT_TRUE(test::WaitFor([&] { return !Form->ResultModel()->IsReading(); }));
        EXPECT_EQ(Form->ResultModel()->rowCount(), Rows);
        EXPECT_EQ(Grid()->currentIndex().row(), Rows - 1);
        EXPECT_EQ(Cell(Rows - 1, 0), QString::number(Rows));
        EXPECT_FALSE(stop->isEnabled());
    }
}

// Stop right after "Last" ends the reading: the view, still at the end of the counted rows, must not
// start it again when it paints the rows it lacks; the current row moves to the last one read.
TEST_F(SqlFormTest, StopEndsTheBackgroundReadingOfLast) {
    // Two million rows keep the reading going long enough for the Stop to land first.
    constexpr int Rows = 2000000;
    Exec("create table huge (id integer primary key, name text);"
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
         std::to_string(Rows) + ") insert into huge select i, 'row ' || i from n;");
    OpenForm();
    auto* stop = Child<QAction>("actStop");
    RunText("select id, name from huge order by id");
    Child<QAction>("navLast")->trigger();
    stop->trigger();
    ASSERT_TRUE(test::WaitFor([&] { return !Form->ResultModel()->IsReading(); }));
    // The repaint asks for the rows in sight while the view is still at the end of the counted
    // rows.
    Grid()->viewport()->repaint(); // asks for the rows in sight
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->ResultModel()->IsReading());
    EXPECT_LT(Form->ResultModel()->FetchedRows(), Rows);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(Cell(0, 1), "row 1");
    int current = Grid()->currentIndex().row();
    // The current row is past the first and within the rows read, and its id is its index plus
    // one.
    EXPECT_GT(current, 0);
    EXPECT_LT(current, Form->ResultModel()->FetchedRows());
    EXPECT_EQ(Cell(current, 1), QString("row %1").arg(current + 1));
}

TEST_F(SqlFormTest, AModalResultRunsItsTextAndWaitsUntilClosed) {
    // ShowModalResult runs the text and blocks until the window closes; closing from RunFinished
    // ends the wait, so shownRows is taken while the window is shown.
    Form = std::make_unique<TSqlForm>();
    Form->SetDatabase(App->GetDestDBObjectFactory());
    Form->SetSql("select id from t");
    int shownRows = -1;
    QObject::connect(Form.get(), &TSqlForm::RunFinished, [&] {
        shownRows = Form->isVisible() && Form->ResultModel() ? Form->ResultModel()->rowCount() : -1;
        Form->close();
    });
    Form->ShowModalResult();
    EXPECT_EQ(shownRows, 3);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(SqlFormTest, EditsGoBackToTheTableByItsKeyAndARefusedOneWritesNothing) {
    // The NOT NULL and CHECK constraints give the later edits a reason to be refused.
    Exec("CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT NOT NULL, n INTEGER CHECK (n > 0));"
         "INSERT INTO k VALUES (1, 'a', 1), (2, 'b', 2);");
    RunText("select * from k order by id");
    QAbstractItemModel* model = Grid()->model();
    // The status message says the result is edited by its key.
    EXPECT_TRUE(StatusMessage().contains("by its key"));
    // the message leaves the record count and the time in sight
    EXPECT_TRUE(Child<QLabel>("StatusPanel")->isVisible());
    EXPECT_TRUE(Status().startsWith("2 record(s)  ")) << Status().toStdString();
    // An accepted edit is written to the file at once, found here by id 2.
    EXPECT_TRUE(model->setData(model->index(1, 1), "changed"));
    EXPECT_EQ(Scalar("select name || n from k where id = 2"), "changed2");

    // -5 breaks CHECK (n > 0): setData returns false, a message box and the status message give
    // the reason, and both the file and the cell keep 1.
    EXPECT_FALSE(model->setData(model->index(0, 2), "-5"));
    auto* box = Form->findChild<QMessageBox*>();
    // The box is looked up among the form's children and accepted by hand.
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("CHECK constraint failed")) << box->text().toStdString();
    box->accept();
    EXPECT_TRUE(StatusMessage().contains("CHECK constraint failed")) << StatusMessage().toStdString();
    EXPECT_EQ(Scalar("select n from k where id = 1"), "1");
    EXPECT_EQ(Cell(0, 2), "1");

    struct TCase {
        const char* Sql;
        const char* Reason;
    } readOnly[] = {
        {"select name from k", "key column id"},
        {"select k.id, t.name from k join t on t.id = k.id", "one table"},
        {"select id, n * 2 as twice from k", "\"twice\" is not a column"},
        {"select * from [Order Details]", "has no primary key"},
    };
    for (const TCase& c : readOnly) {
        RunText(c.Sql);
        QString message = StatusMessage();
        EXPECT_TRUE(message.startsWith("Read-only: ") && message.contains(c.Reason)) << message.toStdString();
        EXPECT_FALSE(Grid()->model()->flags(Grid()->model()->index(0, 0)) & Qt::ItemIsEditable);
    }
    // "Paste" on a read-only result says why instead of doing nothing
    Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
    Form->PasteToGrid();
    QMessageBox* said = nullptr; // the box of the refused edit above may not be gone yet
    for (QMessageBox* box : Form->findChildren<QMessageBox*>())
        if (box->isVisible())
            said = box;
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(said->text().startsWith("Read-only: ")) << said->text().toStdString();
    said->accept();
}

// The navigator's Insert puts an empty row before the current one; Post (or leaving the row) inserts
// it and shows it as the table holds it, a refusal keeps it for correction; Delete asks, then deletes
// by the key. A read-only result says why.
TEST_F(SqlFormTest, RowsAreInsertedAndDeletedByTheTablesKey) {
    Exec("CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT NOT NULL, n INTEGER DEFAULT 7);"
         "INSERT INTO k VALUES (1, 'a', 1), (2, 'b', 2);");
    RunText("select * from k order by id");
    QAbstractItemModel* model = Grid()->model();
    // The last visible message box among the form's children, or null if none is visible.
    auto visibleBox = [&] {
        QMessageBox* said = nullptr;
        for (QMessageBox* box : Form->findChildren<QMessageBox*>())
            if (box->isVisible())
                said = box;
        return said;
    };
    Grid()->setCurrentIndex(model->index(1, 1));
    // Insert puts an empty row before the current row 1: the new row is index 1, the count becomes
    // 3 and the grid stays on it.
    Child<QAction>("navInsert")->trigger();
    EXPECT_EQ(Form->ResultModel()->NewRow(), 1);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    Child<QAction>("navPost")->trigger(); // the name may not be NULL
    QMessageBox* refused = visibleBox();
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->text().contains("NOT NULL")) << refused->text().toStdString();
    refused->accept();
    // After the refusal, the new row is kept for correction.
    EXPECT_EQ(Form->ResultModel()->NewRow(), 1);
    EXPECT_TRUE(model->setData(model->index(1, 1), "new"));
    EXPECT_EQ(Scalar("select count(*) from k"), "2") << "a new row is written when it is posted";
    Child<QAction>("navPost")->trigger();
    EXPECT_EQ(Form->ResultModel()->NewRow(), -1);
    // The posted row shows the key 3 and the default 7 that the table gave it, and the old row of
    // id 2 moves to index 2.
    EXPECT_EQ(Cell(1, 0), "3"); // the key and the default the table gave it
    EXPECT_EQ(Cell(1, 2), "7");
    EXPECT_EQ(Cell(2, 1), "b");
    EXPECT_TRUE(model->setData(model->index(1, 1), "newer")); // and it is edited by that key
    EXPECT_EQ(Scalar("select name || n from k where id = 3"), "newer7");

    Grid()->setCurrentIndex(model->index(0, 0));
    Child<QAction>("navInsert")->trigger(); // leaving the new row inserts it
    EXPECT_TRUE(model->setData(model->index(0, 1), "left"));
    // Moving to row 2 leaves the new row at index 0, which posts it with key 4.
    Grid()->setCurrentIndex(model->index(2, 0));
    EXPECT_EQ(Scalar("select id from k where name = 'left'"), "4");
    EXPECT_EQ(Cell(0, 0), "4");
    Child<QAction>("navInsert")->trigger(); // Cancel drops a new row
    Child<QAction>("navCancel")->trigger();
    // Cancel drops the third new row, leaving the 2 original and 2 posted rows.
    EXPECT_EQ(model->rowCount(), 4);

    // The rows now run 4, 1, 3, 2, so index 1 holds id 1.
    Grid()->setCurrentIndex(model->index(1, 0)); // id 1
    AnswerNextModal([](QWidget* dialog) {
        EXPECT_TRUE(MessageBoxText(dialog).contains("Delete the current row"))
            << MessageBoxText(dialog).toStdString();
        static_cast<QMessageBox*>(dialog)->button(QMessageBox::Yes)->click();
    });
    Child<QAction>("navDelete")->trigger();
    // After the delete, id 3 moves up to index 1, and the file keeps ids 2, 3 and 4.
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(Cell(1, 0), "3");
    EXPECT_EQ(Scalar("select group_concat(id) from (select id from k order by id)"), "2,3,4");

    RunText("select name from k");
    // The name-only result has no key column: Insert and Delete each show a Read-only reason and
    // leave the 3 rows.
    for (const char* action : {"navInsert", "navDelete"}) {
        Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
        Child<QAction>(action)->trigger();
        QMessageBox* said = visibleBox();
        ASSERT_NE(said, nullptr) << action;
        EXPECT_TRUE(said->text().startsWith("Read-only: ")) << said->text().toStdString();
        said->accept();
        EXPECT_EQ(Grid()->model()->rowCount(), 3);
    }
}

// A statement that ends in the messages (an error, a Stop, several result sets) spoils no later
// result of the window; every result set of a text of several statements shows, one tab each, with
// their messages in a tab after them.
TEST_F(SqlFormTest, EveryResultSetShowsAndAnErrorOrStopSpoilsNoLaterResult) {
    OpenForm(true);
    auto* tabs = Child<QTabBar>("tabResults");
    auto rowsShown = [&] { return ShowsGrid() ? Grid()->model()->rowCount() : -1; };
    // An error, then a single result: the result shows without tabs.
    RunText("select * from dbo.Nowhere", true);
    EXPECT_FALSE(ShowsGrid());
    EXPECT_TRUE(Info().contains("Nowhere")) << Info().toStdString();
    RunText("select * from dbo.TypeTexts");
    EXPECT_GT(rowsShown(), 0) << Info().toStdString();
    EXPECT_FALSE(tabs->isVisible()) << "one result, no tabs";

    // Two statements give two result tabs plus a Messages tab.
    RunText("select * from dbo.TypeNumbers; select * from dbo.TypeTimes");
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Result 1");
    EXPECT_EQ(tabs->tabText(2), "Messages");
    EXPECT_TRUE(ShowsGrid());
    EXPECT_EQ(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Big");
    const int numbers = Grid()->model()->rowCount();
    EXPECT_GT(numbers, 0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Day");
    EXPECT_GT(Grid()->model()->rowCount(), 0);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Grid()->model()->rowCount(), numbers) << "the first result is kept whole";
    tabs->setCurrentIndex(2);
    EXPECT_FALSE(ShowsGrid());

    // a failing statement of several: the results before it stay, its message shows first
    RunText("select * from dbo.TypeNumbers; select * from dbo.Nowhere");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_FALSE(ShowsGrid());
    EXPECT_TRUE(Info().contains("Nowhere")) << Info().toStdString();
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Grid()->model()->rowCount(), numbers);

    // A single result afterwards hides the tabs again.
    RunText("select * from dbo.TypeTexts");
    EXPECT_GT(rowsShown(), 0) << Info().toStdString();
    EXPECT_FALSE(tabs->isVisible());
}

// A statement may return several result sets (a procedure call, a batch without ";"), and so may the
// statements of a script: each shows in a tab of its own, in order, with the messages after them.
TEST_F(SqlFormTest, EveryResultSetOfAStatementShowsInATabOfItsOwn) {
    struct TResult {
        QString Column;
        int Rows;
    };
    struct TCase {
        const char* Text;
        bool Source;
        std::vector<TResult> Results;
    } cases[] = {
        {"select Big from dbo.TypeNumbers select Day from dbo.TypeTimes", true, {{"Big", 4}, {"Day", 4}}},
        {"exec sp_executesql N'select Big from dbo.TypeNumbers; select Day from dbo.TypeTimes'",
         true,
         {{"Big", 4}, {"Day", 4}}},
        {"exec ('select Big from dbo.TypeNumbers');\n"
         "exec ('select Day from dbo.TypeTimes select Wide from dbo.TypeTexts')",
         true,
         {{"Big", 4}, {"Day", 4}, {"Wide", 3}}},
        {"select id from t; select name from t", false, {{"id", 3}, {"name", 3}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Form.reset();
        RunText(c.Text, c.Source);
        auto* tabs = Child<QTabBar>("tabResults");
        const int count = static_cast<int>(c.Results.size());
        // Results may come after the run ends, so the wait is for both an idle window and count +
        // 1 tabs, the last for messages.
        ASSERT_TRUE(test::WaitFor([&] { return !Form->IsRunning() && tabs->count() == count + 1; }))
            << tabs->count() << " tabs; " << Info().toStdString();
        EXPECT_EQ(tabs->currentIndex(), 0);
        for (int i = 0; i < count; ++i) {
            tabs->setCurrentIndex(i);
            EXPECT_EQ(tabs->tabText(i), QString("Result %1").arg(i + 1));
            ASSERT_TRUE(ShowsGrid());
            EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal).toString(), c.Results[i].Column);
            EXPECT_EQ(Grid()->model()->rowCount(), c.Results[i].Rows);
        }
        tabs->setCurrentIndex(count);
        EXPECT_FALSE(ShowsGrid());
        EXPECT_TRUE(Info().startsWith("0 Affected\n")) << Info().toStdString();
    }
}

// The first result of a statement is read as the view needs it: the result sets after it come once
// it has been read to its end, the row in sight staying. An error after it is shown and keeps its rows.
TEST_F(SqlFormTest, TheResultsAfterAnOpenResultComeOnceItsRowsAreRead) {
    // Without ";" both selects are one batch; dbo.Events gives the first result set, 1000 rows.
    RunText("select EventId from dbo.Events order by EventId select Day from dbo.TypeTimes", true);
    auto* tabs = Child<QTabBar>("tabResults");
    ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
    // Only part of the first result is read, and the later result sets are not shown yet.
    EXPECT_LT(Form->ResultModel()->FetchedRows(), 1000);
    EXPECT_FALSE(tabs->isVisible());
    Child<QAction>("navLast")->trigger();
    // Reading the first result to its end brings the second one: two result tabs plus Messages.
    ASSERT_TRUE(test::WaitFor([&] { return !Form->IsRunning() && tabs->count() == 3; }))
        << Info().toStdString();
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The current row stays on the last row read, 999, holding EventId 1000.
    EXPECT_EQ(Grid()->currentIndex().row(), 999);
    EXPECT_EQ(Cell(999, 0), "1000");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(Grid()->model()->headerData(0, Qt::Horizontal).toString(), "Day");
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Grid()->model()->rowCount(), 1000) << "the first result is kept whole";

    // the statement after the first fails while the first result's rows are read: they stay
    RunText("exec sp_executesql N'select Big from dbo.TypeNumbers; select * from dbo.Nowhere'");
    // The failure comes while the first result is read: the reason reaches the status message, the
    // 4 rows stay, and any boxes are accepted.
    ASSERT_TRUE(test::WaitFor([&] { return StatusMessage().contains("Nowhere"); }))
        << StatusMessage().toStdString();
    EXPECT_TRUE(ShowsGrid());
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    for (QMessageBox* box : Form->findChildren<QMessageBox*>())
        box->accept();

    // A single result afterwards shows no tabs.
    RunText("select 1 as one");
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(Cell(0, 0), "1");
}

// The sequences a user saw spoil the tab: whatever the run before left (an error, several result
// sets, a Stop of a statement or of the background reading, or a reading still going on), the next
// SELECT, typed over the old text, shows its rows. The editor widget's selection flag stayed set
// after typing over a selection, so the typed statement ran as an empty text ("0 Affected").
TEST_F(SqlFormTest, ASelectShowsItsRowsWhateverTheRunBeforeItLeft) {
    // A cross join of dbo.Events with itself gives a result whose reading goes on well after
    // navLast.
    const QString million = "select a.EventId, b.Kind from dbo.Events a cross join dbo.Events b";
    auto readOnAndOn = [&] {
        RunText(million, true);
        Child<QAction>("navLast")->trigger();
        // This ASSERT leaves only the lambda, not the test.
        ASSERT_TRUE(Form->ResultModel()->IsReading());
    };
    struct TCase {
        const char* Before;
        std::function<void()> Run;
    } cases[] = {
        {"an error", [&] { RunText("select * from dbo.Nowhere", true); }},
        {"two result sets",
         [&] { RunText("select * from dbo.TypeNumbers; select * from dbo.TypeTimes", true); }},
        {"a Stop of a statement",
         [&] {
             OpenForm(true).SetSql("WAITFOR DELAY '00:05:00'");
             QTest::mouseClick(Child<QWidget>("tbRun"), Qt::LeftButton);
             // Stop is clicked right after Run, long before the five-minute wait ends.
             QTest::mouseClick(Child<QWidget>("tbStop"), Qt::LeftButton);
             WaitUntilDone();
         }},
        {"a Stop of the reading",
         [&] {
             readOnAndOn();
             QTest::mouseClick(Child<QWidget>("tbStop"), Qt::LeftButton);
             ASSERT_TRUE(test::WaitFor([&] { return !Form->ResultModel()->IsReading(); }));
         }},
        {"a reading still going on", readOnAndOn},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Before);
        Form.reset();
        c.Run();
        // typed over the text and run with its key, as the user did
        Editor()->selectAll();
        QTest::keyClicks(Editor(), "select * from dbo.TypeTexts order by Id");
        QTest::keyClick(Editor(), Qt::Key_F5);
        WaitUntilDone();
        ASSERT_TRUE(ShowsGrid()) << Info().toStdString();
        EXPECT_EQ(Grid()->model()->rowCount(), 3);
        EXPECT_EQ(Cell(0, 2), "plain");
        // The three rows of dbo.TypeTexts show with a record count and no tabs.
        EXPECT_TRUE(Status().startsWith("3 record(s)  ")) << Status().toStdString();
        EXPECT_FALSE(Child<QTabBar>("tabResults")->isVisible());
    }
}

TEST_F(SqlFormTest, EditsOfASqlServerResultGoBackByItsKey) {
    RunText("select * from [dbo].[Order Lines] order by OrderId, [Line No]", true);
    QAbstractItemModel* model = Grid()->model();
    // The key is OrderId with [Line No], so a plain column such as index 3 is editable.
    ASSERT_TRUE(model->flags(model->index(1, 3)) & Qt::ItemIsEditable) << StatusMessage().toStdString();
    EXPECT_TRUE(model->setData(model->index(1, 3), "5"));
    // This runs in the same SQL Server window, since the form already exists.
    RunText("select Quantity from [dbo].[Order Lines] where OrderId = 1 and [Line No] = 2");
    EXPECT_EQ(Cell(0, 0), "5");

    // a new row comes back through OUTPUT as the table holds it, its default in it
    RunText("select * from [dbo].[Order Lines] order by OrderId, [Line No]");
    model = Grid()->model();
    Grid()->setCurrentIndex(model->index(0, 0));
    Child<QAction>("navInsert")->trigger();
    // Values go to the first five columns only; column 5 is left to the table's default.
    for (const auto& [column, value] : {std::pair{0, "99"}, {1, "1"}, {2, "100"}, {3, "4"}, {4, "1.25"}})
        EXPECT_TRUE(model->setData(model->index(0, column), value));
    Child<QAction>("navPost")->trigger();
    EXPECT_EQ(Form->ResultModel()->NewRow(), -1);
    // The posted row comes back with the default 0 in column 5.
    EXPECT_EQ(Cell(0, 5), "0");
    RunText("select Quantity, [Unit Price], Discount from [dbo].[Order Lines] where OrderId = 99");
    EXPECT_EQ(Cell(0, 0) + "|" + Cell(0, 1) + "|" + Cell(0, 2), "4|1.25|0");

    // and a row is deleted by its key
    RunText("select * from [dbo].[Order Lines] order by OrderId desc, [Line No] desc");
    Grid()->setCurrentIndex(Grid()->model()->index(0, 0));
    AnswerNextModal(
        [](QWidget* dialog) { static_cast<QMessageBox*>(dialog)->button(QMessageBox::Yes)->click(); });
    Child<QAction>("navDelete")->trigger();
    EXPECT_NE(Cell(0, 0), "99");
    RunText("select count(*) from [dbo].[Order Lines] where OrderId = 99");
    EXPECT_EQ(Cell(0, 0), "0");
}

} // namespace
} // namespace zandolin
