/*
 * Tests the main window against a SQL Server shared by the whole suite and a SQLite target file
 * made for each test. The tests cover the menus and toolbar, what logon and logoff change (trees,
 * actions, caption, child windows), trees reloaded after a wizard or a drop, the tabbed
 * child-window pager, the start dialog, opening sessions and remembered geometry. Each test gets a
 * temporary folder, a target file holding table Shipped, a test application and a main form built
 * on it. Modal windows are answered by handlers registered with AnswerNextModal or
 * AnswerModalsByName before the action that opens them.
 */
#include "base/UAppSettings.h"
#include "base/UMruList.h"
#include "base/URegistry.h"
#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UUniConnection.h"
#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UConvertFormManager.h"
#include "ui/UDBObjectView.h"
#include "ui/UMDIPager.h"
#include "ui/UMainActions.h"
#include "ui/UMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::AnswerNextModal;
using test::MessageBoxText;

// Collects the first-column texts of a node's direct children. A null node gives an empty list, so
// a missing branch compares as empty.
QStringList ChildTexts(const QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Ampersands are removed and separators become "-", so "&File" reads "File" and a separator reads
// "-".
QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? "-" : action->text().remove('&'));
    return texts;
}

class MainFormTest : public testing::Test {
protected:
    // One server serves every test in the suite. It is made before the first test and freed after
    // the last.
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        // The folder name carries the process id, so test processes running at the same time do
        // not share a target file.
        Folder = fs::temp_directory_path() / ("zandolin-mainform-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        TargetFile = (Folder / "target.db").string();
        // The table is created before App and Form exist, so Shipped is there when they log on.
        CreateTargetTable();
        App = std::make_unique<test::TTestZandolin>();
        Form = std::make_unique<TMainForm>(*App);
        // Every form built in these tests, including the rebuilt one in the geometry test, has
        // this set to false; tests call Logon themselves.
        Form->LogonOnFirstShow = false;
    }
    void TearDown() override {
        // Form is built on *App, so it is destroyed first; the folder goes last, once nothing has
        // the target file open.
        Form.reset();
        App.reset();
        fs::remove_all(Folder);
    }

    void CreateTargetTable() const {
        sqlite3* db = nullptr;
        sqlite3_open(TargetFile.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE Shipped (Id INTEGER PRIMARY KEY, Note TEXT)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }

    // Both sides log on through the core; the logon dialog then finds them connected.
    void LogOnBothSides() {
        // Both sides connect through the application first, so the dialog that Logon opens only
        // needs accepting.
        App->LogonBothSides(*Server, TargetFile);
        AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        Form->Logon();
        ASSERT_TRUE(Form->IsLoggedOn());
    }

    // A missing child is recorded as a test failure under its name, and null is still returned.
    template <class T> T* Child(const char* name) const {
        T* child = Form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* Action(const char* name) const { return Form->Actions().Action(name); }

    static std::unique_ptr<test::TestSqlServer> Server;
    fs::path Folder;
    std::string TargetFile;
    std::unique_ptr<test::TTestZandolin> App;
    std::unique_ptr<TMainForm> Form;
};

// Storage for the suite-wide server pointer.
std::unique_ptr<test::TestSqlServer> MainFormTest::Server;

TEST_F(MainFormTest, MenusAndToolBarAreThoseOfTheProgram) {
    QStringList menus;
    for (QAction* action : Form->menuBar()->actions())
        menus << action->text().remove('&');
    EXPECT_EQ(menus, QStringList({"File", "Database", "Tools", "Window", "Help"}));
    EXPECT_EQ(
        MenuTexts(Child<QMenu>("mnuFile")),
        QStringList({"Table To Table", "Query To Table", "Tables To Tables", "Similar Tables To 1 Table", "-",
                     "Source DB Sql Query", "Target DB Sql Query", "Open Source Sql File",
                     "Open Target Sql File", "Recent Sql Files", "-", "Open Session", "-", "Exit"}));
    EXPECT_EQ(MenuTexts(Child<QMenu>("mnuHelp")),
              QStringList({"Content", "-", "Show Log", "Open Exception File", "-", "Homepage",
                           "Support Email", "-", "Check Update", "About Zandolin"}));
    auto* convert = Child<QToolButton>("btnExport");
    EXPECT_EQ(convert->text(), "Convert");
    EXPECT_EQ(convert->toolTip(), "Convert");
    EXPECT_EQ(convert->popupMode(), QToolButton::InstantPopup) << "a click opens the drop-down";
    EXPECT_EQ(MenuTexts(convert->menu()), QStringList({"Table To Table", "Query To Table", "Tables To Tables",
                                                       "Similar Tables To 1 Table"}));
    EXPECT_EQ(Child<QToolButton>("btnSession")->toolTip(), "Open Session File");
    EXPECT_EQ(Child<QToolButton>("btnTaskList")->toolTip(), "Select Task");
}

TEST_F(MainFormTest, OpenExceptionFileSaysSoWhenNoErrorWasLoggedYet) {
    QString said;
    AnswerNextModal([&](QWidget* dialog) {
        said = MessageBoxText(dialog);
        static_cast<QDialog*>(dialog)->accept();
    });
    Action("actOpenExceptionFile")->trigger();
    EXPECT_EQ(said, "No error has been logged yet.");
}

TEST_F(MainFormTest, LogonFillsBothTreesAndLogoffEmptiesThem) {
    // Before logon, conversions and the Convert button are off and Logon is on.
    EXPECT_FALSE(Action("actTableToTable")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>("btnExport")->isEnabled());
    EXPECT_TRUE(Action("actLogon")->isEnabled());

    LogOnBothSides();
    EXPECT_TRUE(Action("actTableToTable")->isEnabled());
    EXPECT_TRUE(Action("actCreateBatchFile")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>("btnExport")->isEnabled());
    EXPECT_TRUE(Child<QMenu>("mnuOpenSession")->isEnabled());
    EXPECT_FALSE(Action("actLogon")->isEnabled());
    EXPECT_TRUE(Action("actLogoff")->isEnabled());

    auto* source = Child<QTreeWidget>("tvSourceDB");
    QTreeWidgetItem* sourceRoot = source->topLevelItem(0);
    ASSERT_NE(sourceRoot, nullptr);
    // The server's root has a Tables branch and a Views branch. The tables include Customers and
    // Order Lines, and the only view is Order Totals.
    EXPECT_EQ(ChildTexts(sourceRoot), QStringList({"Tables", "Views"}));
    EXPECT_TRUE(ChildTexts(sourceRoot->child(0)).contains("Customers"));
    EXPECT_TRUE(ChildTexts(sourceRoot->child(0)).contains("Order Lines"));
    EXPECT_EQ(ChildTexts(sourceRoot->child(1)), QStringList({"Order Totals"}));
    EXPECT_EQ(Child<QComboBox>("cbbSourceSchema")->currentText(), "dbo");
    EXPECT_TRUE(Child<QComboBox>("cbbSourceSchema")->isEnabled());

    QTreeWidgetItem* targetRoot = Child<QTreeWidget>("tvTargetDB")->topLevelItem(0);
    ASSERT_NE(targetRoot, nullptr);
    // The SQLite root item is titled with the target file's full path.
    EXPECT_EQ(targetRoot->text(0).toStdString(), TargetFile);
    EXPECT_EQ(ChildTexts(targetRoot->child(0)), QStringList({"Shipped"}));
    EXPECT_TRUE(Child<QComboBox>("cbbTargetSchema")->isHidden()) << "a SQLite file has no schemas";

    auto* pages = Child<QTabWidget>("pgDBs");
    EXPECT_EQ(pages->tabText(0), "SQL Server (Source)");
    EXPECT_EQ(pages->tabText(1), "SQLite (Target)");
    QString caption = Form->windowTitle();
    // The caption names both sides: the source's user, host and port, then the target's file after
    // two spaces.
    EXPECT_TRUE(caption.startsWith(
        "Zandolin -- Source SQL Server: " + QString::fromStdString(Server->User()) + "@127.0.0.1:"))
        << caption.toStdString();
    EXPECT_TRUE(caption.endsWith("  Target SQLite: " + QString::fromStdString(TargetFile)))
        << caption.toStdString();

    // A child window is opened so the test can show that logoff closes it.
    Form->FormManager().Pager().OpenChild(new QLabel("child"), "Child");
    Action("actLogoff")->trigger();
    EXPECT_FALSE(App->GetSourceDBObjectFactory()->GetLogon()->IsConnected());
    EXPECT_FALSE(App->GetDestDBObjectFactory()->GetLogon()->IsConnected());
    EXPECT_EQ(Form->windowTitle(), "Zandolin -- Not Logged On");
    EXPECT_EQ(source->topLevelItemCount(), 0);
    EXPECT_EQ(Child<QComboBox>("cbbSourceSchema")->count(), 0);
    EXPECT_FALSE(Action("actTableToTable")->isEnabled());
    EXPECT_TRUE(Action("actLogon")->isEnabled());
    // The children are gone only after a wait, so the count is polled and not checked at once.
    EXPECT_TRUE(test::WaitFor([&] { return Form->FormManager().ChildCount() == 0; }))
        << "logoff closes the children";

    // the logon window, opened again, no longer says the sides are connected
    QStringList states;
    // Each page's status label is read before the dialog is rejected.
    AnswerNextModal([&](QWidget* dialog) {
        for (const char* page : {"MsSqlLogonForm", "SqliteLogonForm"})
            states << dialog->findChild<QWidget*>(page)->findChild<QLabel*>("lblConnect")->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    Form->Logon();
    EXPECT_EQ(states, QStringList({"Not Connected.", "Not Connected."}));
}

TEST_F(MainFormTest, TheTreesShowWhatAWizardCreated) {
    LogOnBothSides();
    // The wizard's handler adds a table straight into the file and closes the wizard. The target
    // tree then lists it with Shipped, which shows the tree was reloaded.
    AnswerNextModal([this](QWidget* wizard) {
        sqlite3* db = nullptr;
        sqlite3_open(TargetFile.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE Created (Id INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        wizard->close();
    });
    Action("actTableToTable")->trigger();
    QTreeWidgetItem* targetRoot = Child<QTreeWidget>("tvTargetDB")->topLevelItem(0);
    ASSERT_NE(targetRoot, nullptr);
    EXPECT_EQ(ChildTexts(targetRoot->child(0)), QStringList({"Created", "Shipped"}));
}

TEST_F(MainFormTest, ACancelledLogonLeavesTheWindowLoggedOff) {
    // A rejected logon leaves the plain caption "Zandolin", not the "Not Logged On" caption seen
    // after a logoff.
    AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    Form->Logon();
    EXPECT_FALSE(Form->IsLoggedOn());
    EXPECT_FALSE(Action("actTableToTable")->isEnabled());
    EXPECT_EQ(Form->windowTitle(), "Zandolin");
}

TEST_F(MainFormTest, ViewTableDataAsksForASelectionFirst) {
    LogOnBothSides();
    QString message;
    AnswerNextModal([&](QWidget* dialog) {
        message = MessageBoxText(dialog);
        static_cast<QDialog*>(dialog)->reject();
    });
    // Nothing is selected yet, so the action only asks for a selection.
    Action("actSourceViewTableData")->trigger();
    EXPECT_EQ(message, "Please select a SQL Server table or view.");

    // A selected view is an object; "Drop Table" wants a table.
    auto* tree = Child<QTreeWidget>("tvSourceDB");
    // child(1) is the Views branch, and its first item is the view Order Totals. It counts as a
    // selected object but not as a table.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1)->child(0));
    EXPECT_EQ(Form->SourceView().GetSelectedObject(), "Order Totals");
    EXPECT_EQ(Form->SourceView().GetSelectedTable(), "");
    // Selecting the first table also sets the dictionary's SelectedTable to that same name.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    EXPECT_FALSE(Form->SourceView().GetSelectedTable().empty());
    EXPECT_EQ(App->GetSourceDBObjectFactory()->GetDictionary()->SelectedTable,
              Form->SourceView().GetSelectedTable());
}

TEST_F(MainFormTest, DropTableAsksAndReloadsTheTree) {
    LogOnBothSides();
    auto* tree = Child<QTreeWidget>("tvTargetDB");
    // Selects the first, and only, table of the target tree: Shipped.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    QAction* drop = nullptr;
    // The action is found by its text in the target tree's context menu.
    for (QAction* action : Child<QMenu>("pmTargetDBTree")->actions())
        if (action->text() == "Drop Table")
            drop = action;
    ASSERT_NE(drop, nullptr);

    QString question;
    AnswerNextModal([&](QWidget* dialog) {
        question = MessageBoxText(dialog);
        static_cast<QMessageBox*>(dialog)->button(QMessageBox::Cancel)->click();
    });
    drop->trigger();
    EXPECT_EQ(question, "Drop table Shipped?");
    EXPECT_EQ(ChildTexts(tree->topLevelItem(0)->child(0)), QStringList({"Shipped"}))
        << "Cancel drops nothing";

    // Ok this time drops the table, and the reloaded tree's Tables branch is empty.
    AnswerNextModal(
        [](QWidget* dialog) { static_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click(); });
    drop->trigger();
    EXPECT_TRUE(ChildTexts(tree->topLevelItem(0)->child(0)).isEmpty());
}

TEST_F(MainFormTest, ClosingATabActivatesTheOneBeforeItAndRenamingToBlanksKeepsTheName) {
    TMDIPager& pager = Form->FormManager().Pager();
    Form->show();
    // Opens three tabs in the order One, Two, Three.
    auto open3 = [&] {
        for (const char* caption : {"One", "Two", "Three"})
            pager.OpenChild(new QLabel(caption), caption);
    };
    struct {
        int Close;
        QString ActiveAfter;
    } cases[] = {{0, "Three"}, {1, "One"}, {2, "Two"}};
    for (const auto& c : cases) {
        open3();
        ASSERT_EQ(pager.ChildCount(), 3);
        pager.CloseChild(c.Close);
        ASSERT_TRUE(test::WaitFor([&] { return pager.ChildCount() == 2; }));
        EXPECT_EQ(pager.Child(pager.ActiveIndex())->windowTitle(), c.ActiveAfter)
            << "closing tab " << c.Close;
        pager.CloseAll();
        ASSERT_TRUE(test::WaitFor([&] { return pager.ChildCount() == 0; }));
        // With no child left, the tab strip is hidden.
        EXPECT_FALSE(pager.TabBar()->isVisible()) << "no child, no tab strip";
    }

    pager.OpenChild(new QLabel("x"), "Named");
    // A name of only blanks is ignored, and the old title stays.
    pager.RenameChild(0, "   ");
    EXPECT_EQ(pager.Child(0)->windowTitle(), "Named");
    pager.RenameChild(0, "Renamed");
    EXPECT_EQ(pager.TabBar()->tabText(0), "Renamed");
}

TEST_F(MainFormTest, WindowMenuTilesTheChildrenAndReturnsToTabs) {
    Form->show();
    TMDIPager& pager = Form->FormManager().Pager();
    pager.OpenChild(new QLabel("a"), "A");
    pager.OpenChild(new QLabel("b"), "B");
    auto* area = Child<QMdiArea>("MdiArea");

    // Tiling leaves tabbed view for sub-window view. Events are processed before measuring, so the
    // layout has been applied.
    Action("actTileHorizontally")->trigger(); // one above the other
    EXPECT_EQ(area->viewMode(), QMdiArea::SubWindowView);
    QApplication::processEvents();
    // The viewport is read once and used for both tilings.
    QRect viewport = area->viewport()->rect();
    EXPECT_EQ(pager.Child(0)->width(), viewport.width());
    EXPECT_EQ(pager.Child(1)->width(), viewport.width());
    EXPECT_LT(pager.Child(0)->y(), pager.Child(1)->y());

    Action("actTileVertically")->trigger(); // side by side
    EXPECT_EQ(pager.Child(0)->height(), viewport.height());
    EXPECT_LT(pager.Child(0)->x(), pager.Child(1)->x());

    // Arrange goes back to tabbed view, with one tab per child.
    Action("actArrange")->trigger();
    EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView);
    EXPECT_EQ(pager.TabBar()->count(), 2);
}

TEST_F(MainFormTest, StartDialogStoresNotShowLaunchAndListsRecentSessions) {
    // Adds one recent query session before the dialog opens. Its menu shows only the file name, so
    // "/data/orders.ulq" appears as "orders.ulq".
    TMruList(TStartTaskDlg::RecentSessionsKey(TStartTaskDlg::skQuery)).Add("/data/orders.ulq");
    bool checked = false;
    QStringList recent, wizards;
    AnswerNextModal([&](QWidget* dialog) {
        auto* notShow = dialog->findChild<QCheckBox*>("chkNotShow");
        checked = notShow->isChecked();
        notShow->setChecked(true);
        for (QAction* action : dialog->findChild<QToolButton*>("btnRecentQuery")->menu()->actions())
            recent << action->text();
        for (const char* link :
             {"lnkWizardTable", "lnkWizardQuery", "lnkWizardAllTables", "lnkWizardSimilarTables"})
            wizards << dialog->findChild<QPushButton*>(link)->text().remove('&');
        static_cast<QDialog*>(dialog)->reject();
    });
    Form->ShowStartDialog();
    EXPECT_FALSE(checked) << "shown on start by default";
    EXPECT_EQ(recent, QStringList({"orders.ulq"}));
    EXPECT_EQ(wizards, QStringList({"Table To Table", "Query To Table", "Tables To Tables",
                                    "Similar Tables To 1 Table"}))
        << "the File menu's names";
    // Checking the box is stored as "-1" under NotShowLaunch.
    TRegistry registry;
    registry.OpenKey("Software\\Pellucor\\Zandolin", false);
    EXPECT_EQ(registry.ReadString("NotShowLaunch"), "-1");
    EXPECT_FALSE(TAppSettings::ShowLaunch());
    // Puts ShowLaunch back to true, the value this test started from.
    TAppSettings::SetShowLaunch(true);
}

TEST_F(MainFormTest, ACancelledSessionOpenDialogOpensNothing) {
    LogOnBothSides();
    QString filter;
    int dialogs = 0;
    // The file dialog is cancelled, and a second handler is registered to count any modal window
    // that opens after the cancel.
    AnswerNextModal([&](QWidget* dialog) {
        ++dialogs;
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        filter = fileDialog->nameFilters().join(";");
        EXPECT_EQ(fileDialog->defaultSuffix(), "uls");
        fileDialog->reject();
        // Anything opened after the cancel would be a second modal dialog.
        AnswerNextModal([&](QWidget* next) {
            ++dialogs;
            static_cast<QDialog*>(next)->reject();
        });
    });
    Action("actTablesToTableSession")->trigger();
    EXPECT_EQ(filter, "Similar Tables To 1 Table Session File (*.uls)");
    // Queued events run here, so a window opened after the cancel would have been counted.
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    // Drops the second handler left waiting, since no second window came.
    test::StopAnsweringModals();
}

// A session holds its own logons: Open Session works before logging on, logs on from them and asks
// with the logon dialog only for a side they do not log on.
TEST_F(MainFormTest, OpenSessionBeforeLogonLogsOnFromTheSessionsOwnLogons) {
    // Both the session action and the Session button work before any logon.
    EXPECT_TRUE(Action("actTableToTableSession")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>("btnSession")->isEnabled());
    const std::string load = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                             "SourceTable=Customers\nDestTable=Customers\nLoadType=Append\n";
    const std::string complete = (Folder / "complete.uld").string();
    test::WriteCrLfFile(complete, load + test::SourceDBSection(*Server) + test::TargetDBSection(TargetFile));
    const std::string noPassword = (Folder / "nopassword.uld").string();
    std::string source = test::SourceDBSection(*Server);
    // Blanks the source password. The 9 is the length of "Password=", so for a password "abc", 12
    // characters become "Password=".
    source.replace(source.find("Password=" + Server->Password()), 9 + Server->Password().size(), "Password=");
    test::WriteCrLfFile(noPassword, load + source + test::TargetDBSection(TargetFile));

    // Opens the file through the menu; the names of the modal windows that came (the wizard and the
    // logon dialog are rejected, as every window without an answer).
    auto open = [&](const std::string& file) {
        // Answers by object name: the open dialog picks the file, and message boxes get Ok. The
        // list of names seen is returned after answering stops.
        auto seen = test::AnswerModalsByName({
            {"dlgOpenForm",
             [file](QWidget* dialog) { test::ChooseFileAndAccept(dialog, QString::fromStdString(file)); }},
            {"QMessageBox", [](QWidget* box) { static_cast<QMessageBox*>(box)->done(QMessageBox::Ok); }},
        });
        Action("actTableToTableSession")->trigger();
        test::StopAnsweringModals();
        return *seen;
    };
    // Without its password the source fails, so a message box and then the logon dialog come,
    // while the target still connects.
    EXPECT_EQ(open(noPassword), QStringList({"dlgOpenForm", "QMessageBox", "DBToDBLogonForm"}))
        << "the source's logon fails: the logon dialog asks";
    EXPECT_FALSE(Form->IsLoggedOn());
    EXPECT_TRUE(App->GetDestDBObjectFactory()->GetLogon()->IsConnected()) << "the target logged on";
    // The target is logged off, so the second open starts with both sides off.
    App->GetDestDBObjectFactory()->GetLogon()->Logoff();

    const QStringList seen = open(complete);
    ASSERT_EQ(seen.size(), 2) << seen.join(",").toStdString();
    EXPECT_EQ(seen[0], "dlgOpenForm");
    EXPECT_NE(seen[1], "DBToDBLogonForm") << "no logon dialog";
    EXPECT_TRUE(Form->IsLoggedOn()) << seen.join(",").toStdString();
    EXPECT_TRUE(App->GetSourceDBObjectFactory()->GetLogon()->IsConnected());
    EXPECT_EQ(App->GetDestDBObjectFactory()->GetConnection()->Database(), TargetFile);
}

TEST_F(MainFormTest, WindowGeometryAndLeftPanelWidthAreRemembered) {
    Form->show();
    // The size and splitter are set and the form is closed; a new form on the same application
    // must show them again.
    Form->resize(900, 640);
    auto* splitter = Child<QSplitter>("splLeft");
    splitter->setSizes({333, 500});
    // The width the splitter actually took is kept, since that is what the new form must show,
    // which may differ from the 333 asked for.
    int width = splitter->sizes().value(0);
    Form->close();
    Form = std::make_unique<TMainForm>(*App);
    Form->LogonOnFirstShow = false;
    Form->show();
    EXPECT_EQ(Form->size(), QSize(900, 640));
    EXPECT_EQ(Child<QSplitter>("splLeft")->sizes().value(0), width);
}

} // namespace
} // namespace zandolin
