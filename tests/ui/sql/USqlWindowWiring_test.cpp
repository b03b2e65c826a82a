/*
 * Checks how the main form opens SQL windows and wires them up. Menu actions, form-manager calls
 * and the recent-files menu open SQL windows as tabs of the MDI pager, each captioned with its
 * side and its query or file name. The tests also cover F1 help per window and the save prompt on
 * logoff and exit. Each test gets a fresh fixture logged on to a test SQL Server source and a
 * SQLite target file in a scratch folder. The helpers always read the pager's last child, which is
 * where each of these tests expects the newest window.
 */
#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UConvertFormManager.h"
#include "ui/UMDIPager.h"
#include "ui/UMainActions.h"
#include "ui/UMainForm.h"
#include "ui/UQueryResultModel.h"
#include "ui/USqlForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;

class SqlWindowWiringTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time from
        // sharing one target.db.
        Folder = fs::temp_directory_path() / ("zandolin-sqlwiring-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        App = std::make_unique<test::TTestZandolin>();
        App->LogonBothSides(Server, (Folder / "target.db").string());
        Form = std::make_unique<TMainForm>(*App);
        Form->LogonOnFirstShow = false;
        // The answer has to be queued before Logon, because the logon dialog is modal and blocks
        // until this callback accepts it.
        test::AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        Form->Logon();
        ASSERT_TRUE(Form->IsLoggedOn());
    }
    void TearDown() override {
        // The form is destroyed before App because it was built on a reference to App.
        Form.reset();
        App.reset();
        fs::remove_all(Folder);
    }

    TMDIPager& Pager() const { return Form->FormManager().Pager(); }
    // If the last tab is not a TSqlForm, qobject_cast yields null. With no tabs the index would be
    // -1.
    TSqlForm* LastSqlForm() const {
        return qobject_cast<TSqlForm*>(Pager().Child(Pager().ChildCount() - 1)->widget());
    }
    QString LastCaption() const { return Pager().Child(Pager().ChildCount() - 1)->windowTitle(); }

    test::TestSqlServer Server;
    fs::path Folder;
    std::unique_ptr<test::TTestZandolin> App;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(SqlWindowWiringTest, MenuEntriesOpenSqlWindowsAsTabsOnTheirDatabase) {
    Form->Actions().Action("actQuerySource")->trigger();
    EXPECT_EQ(LastCaption(), "Source SQL Server: Query");
    Form->Actions().Action("actQueryTarget")->trigger();
    EXPECT_EQ(LastCaption(), "Target SQLite: Query");
    LastSqlForm()->SetSql("select sqlite_version()"); // only SQLite knows it
    LastSqlForm()->Run();
    // Run returns while the query is still running, so the result model is read only after
    // IsRunning turns false.
    ASSERT_TRUE(test::WaitFor([&] { return !LastSqlForm()->IsRunning(); }));
    EXPECT_EQ(LastSqlForm()->ResultModel()->rowCount(), 1);

    // the table's name keeps its brackets
    Form->FormManager().ShowSourceTableData("Source SQL Server:", "select * from [dbo].[Order Lines]");
    EXPECT_EQ(LastCaption(), "Source SQL Server: select * from [dbo].[Order Lines]");
    EXPECT_EQ(LastSqlForm()->Sql(), "select * from [dbo].[Order Lines]");
    ASSERT_TRUE(test::WaitFor([&] { return !LastSqlForm()->IsRunning(); }));
    ASSERT_NE(LastSqlForm()->ResultModel(), nullptr);
    EXPECT_EQ(LastSqlForm()->ResultModel()->rowCount(), 4);
    // the window's open result leaves the source connection free for the object tree
    Form->FormManager().ShowSourceTableData("Source SQL Server:", "select * from [dbo].[Order Totals]");
    ASSERT_TRUE(test::WaitFor([&] { return !LastSqlForm()->IsRunning(); }));
    EXPECT_EQ(LastSqlForm()->ResultModel()->rowCount(), 3);
    // Four tabs: two from the menu actions and two from ShowSourceTableData. Each call opens a new
    // tab rather than reusing one.
    EXPECT_EQ(Pager().ChildCount(), 4);
}

// F1 opens the page of the window it is pressed in: a SQL window shown as a tab, the main window.
TEST_F(SqlWindowWiringTest, F1OpensThePageOfTheWindowItIsPressedIn) {
    Form->show();
    // The main form is made the active window so that setFocus and the F1 key clicks below act on
    // it.
    QApplication::setActiveWindow(Form.get());
    // Finds the visible HelpWindow and returns the file name shown in txtHelp, or an empty string
    // if no help window is visible. It closes the window so the next lookup cannot find a stale
    // one.
    auto helpPage = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "HelpWindow" && top->isVisible()) {
                const QString page = top->findChild<QTextBrowser*>("txtHelp")->source().fileName();
                top->close();
                return page;
            }
        return QString();
    };
    Form->Actions().Action("actQueryTarget")->trigger();
    QWidget* editor = LastSqlForm()->findChild<QWidget*>("edtSql");
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F1);
    EXPECT_EQ(helpPage(), "sql_window.html");

    // The source tree belongs to the main form itself, so F1 pressed there should resolve to the
    // main window's page.
    QWidget* tree = Form->findChild<QWidget*>("tvSourceDB");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F1);
    EXPECT_EQ(helpPage(), "main_window.html");
}

TEST_F(SqlWindowWiringTest, ASqlFileOpensInItsTabAndComesBackFromTheRecentFiles) {
    std::string file = (Folder / "count.sql").string();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before it is opened.
    std::ofstream(file) << "select count(*) from sqlite_master";
    Form->FormManager().OpenTargetSqlFile("Target SQLite:", file);
    EXPECT_EQ(LastCaption(), "Target SQLite: count.sql");
    EXPECT_EQ(LastSqlForm()->Sql(), "select count(*) from sqlite_master");

    auto* recent = Form->findChild<QMenu*>("mnuRecentSql");
    ASSERT_NE(recent, nullptr);
    // Emitting aboutToShow makes the menu fill itself as it would when opened, without popping it
    // up.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    EXPECT_EQ(recent->actions().first()->text().toStdString(), file);
    recent->actions().first()->trigger();
    EXPECT_EQ(LastCaption(), "Source SQL Server: count.sql"); // a recent file opens on the source
    // Two tabs: the target tab opened from the file and the new source tab opened from the recent
    // entry.
    EXPECT_EQ(Pager().ChildCount(), 2);
}

TEST_F(SqlWindowWiringTest, LogoffAndExitAskBeforeTypedSqlIsLostAndCancelKeepsEverything) {
    Form->Actions().Action("actQueryTarget")->trigger();
    QTest::keyClicks(LastSqlForm()->findChild<QWidget*>("edtSql"), "select 42");
    // Both actions must raise the same save question, and Cancel must leave the logon, the tab and
    // the typed text untouched.
    for (const char* action : {"actLogoff", "actExit"}) {
        QString asked;
        test::AnswerNextModal([&](QWidget* dialog) {
            asked = test::MessageBoxText(dialog);
            static_cast<QMessageBox*>(dialog)->button(QMessageBox::Cancel)->click();
        });
        Form->Actions().Action(action)->trigger();
        EXPECT_TRUE(asked.startsWith("Save the changes to ")) << action;
        EXPECT_TRUE(Form->IsLoggedOn()) << action;
        EXPECT_EQ(Pager().ChildCount(), 1) << action;
        EXPECT_EQ(LastSqlForm()->Sql(), "select 42");
    }
    // Discard lets the logoff go ahead, which logs off and closes every tab.
    test::AnswerNextModal(
        [](QWidget* dialog) { static_cast<QMessageBox*>(dialog)->button(QMessageBox::Discard)->click(); });
    Form->Actions().Action("actLogoff")->trigger();
    EXPECT_FALSE(Form->IsLoggedOn());
    EXPECT_EQ(Pager().ChildCount(), 0);
}

} // namespace
} // namespace zandolin
