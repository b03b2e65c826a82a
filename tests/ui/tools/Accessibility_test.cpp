// A screen reader reaches every control: walked through QAccessible as an assistive technology walks
// them, no window has an editable or pressable control without a name, and the drop-down lists whose
// items a screen reader selects take the item selected.
#include "session/USessionManager.h"
#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UMainForm.h"
#include "ui/USqlForm.h"
#include "wizard/UConvertWizard.h"
#include "wizard/USessionSaveDlg.h"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

// An item counts as a control when its state is editable, whatever its role, or when its role is
// one of the twelve listed. A static label is neither, so an unnamed label never shows up in the
// result.
bool IsControl(QAccessibleInterface& item) {
    static const QList<QAccessible::Role> controls = {
        QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::SpinBox,
        QAccessible::PushButton,   QAccessible::CheckBox,       QAccessible::RadioButton,
        QAccessible::Table,        QAccessible::List,           QAccessible::Tree,
        QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::Slider};
    return item.state().editable || controls.contains(item.role());
}

// The controls of the window without a name, as "object name (role)" paths.
QStringList UnnamedControls(QWidget* window) {
    QStringList unnamed;
    // The walker is held in a std::function so that the lambda can call itself for each child, and
    // it appends to unnamed by reference.
    std::function<void(QAccessibleInterface*, const QString&)> walk = [&](QAccessibleInterface* item,
                                                                          const QString& path) {
        // A missing child or an invisible item ends the branch, so controls on hidden tab pages
        // are only checked once their page is made current.
        if (!item || item->state().invisible)
            return;
        // Each step of the path is the backing object's name, or "?" when no QObject stands behind
        // the item, followed by the role in base 16. A child's path therefore reads like
        // "/logon/pcLogon/…(role)".
        const QString here = path + "/" + (item->object() ? item->object()->objectName() : QString("?")) +
                             "(" + QString::number(item->role(), 16) + ")";
        // The name is trimmed, so a name made only of spaces is reported as missing.
        if (IsControl(*item) && item->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << here;
        // the items of a view or a list are its data, and a scroll bar names its own parts
        static const QList<QAccessible::Role> leaves = {QAccessible::Table, QAccessible::List,
                                                        QAccessible::Tree, QAccessible::ComboBox,
                                                        QAccessible::ScrollBar};
        // A list, table, tree, combo box or scroll bar is itself still checked for a name above,
        // but its children are not walked.
        if (leaves.contains(item->role()))
            return;
        // The children are walked by index, and each one carries this item's path as its prefix.
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), here);
    };
    // The walk starts at the window with an empty path, so every reported path begins with "/".
    walk(QAccessible::queryAccessibleInterface(window), "");
    return unnamed;
}

class AccessibilityTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time from
        // sharing a folder.
        Folder = fs::temp_directory_path() / ("zandolin-accessible-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        App = std::make_unique<TTestZandolin>();
        // Both logons are made before any test body runs: the server side through Server, the
        // other side through a database file inside Folder.
        App->LogonBothSides(Server, (Folder / "target.db").string());
    }
    void TearDown() override {
        // App is released before the folder that holds its database file is removed.
        App.reset();
        fs::remove_all(Folder);
    }

    TestSqlServer Server;
    fs::path Folder;
    std::unique_ptr<TTestZandolin> App;
};

TEST_F(AccessibilityTest, EveryEditableOrPressableControlHasAName) {
    TDBToDBLogonForm logon(App->GetSourceDBObjectFactory(), App->GetDestDBObjectFactory());
    logon.show();
    auto* pages = logon.findChild<QTabWidget*>("pcLogon");
    // Each of the two tabs is made current in turn, because controls on the other page are
    // invisible and would be skipped by the walk.
    for (int page = 0; page < 2; ++page) {
        pages->setCurrentIndex(page);
        // The unnamed paths are joined with newlines and compared to "", so a failure prints every
        // offending path.
        EXPECT_EQ(UnnamedControls(&logon).join("\n").toStdString(), "") << "logon page " << page;
    }
    logon.hide();

    TSqlForm sql;
    sql.SetDatabase(App->GetDestDBObjectFactory());
    sql.show();
    sql.SetSql("select 1 as one, 'two' as two");
    sql.Run();
    // The query is awaited until it finishes, so the result grid exists before the window is
    // walked.
    ASSERT_TRUE(WaitFor([&] { return !sql.IsRunning(); }));
    EXPECT_EQ(UnnamedControls(&sql).join("\n").toStdString(), "") << "SQL window";

    TSessionSaveDlg save;
    TSessionSaveRequest request;
    request.Label = "Session File Name";
    // The handler is registered before Execute because Execute blocks in a modal loop. The handler
    // checks the dialog while it is open and then rejects it to end that loop.
    AnswerNextModal([&](QWidget* dialog) {
        EXPECT_EQ(UnnamedControls(dialog).join("\n").toStdString(), "") << "Save Session";
        static_cast<QDialog*>(dialog)->reject();
    });
    save.Execute(request);

    T1To1Wizard wizard("TableToTable");
    wizard.Start();
    // Only the page that is showing is checked.
    EXPECT_EQ(UnnamedControls(wizard.VisiblePage()).join("\n").toStdString(), "") << "wizard source page";
    wizard.VisiblePage()->close();

    TMainForm main(*App);
    // With this flag off, showing the main window does not bring up a logon of its own.
    main.LogonOnFirstShow = false;
    main.show();
    EXPECT_EQ(UnnamedControls(&main).join("\n").toStdString(), "") << "main window";
}

// A screen reader selects an item of a drop-down list without opening it: the list takes it.
TEST_F(AccessibilityTest, ADropDownListTakesTheItemAScreenReaderSelects) {
    TDBToDBLogonForm logon(App->GetSourceDBObjectFactory(), App->GetDestDBObjectFactory());
    logon.show();
    auto* authentication = logon.findChild<QComboBox*>("cbbAuthentication");
    ASSERT_NE(authentication, nullptr);
    // The target index always differs from the current one (current 0 gives 1, otherwise 0), so
    // the expectation cannot pass with the index left unchanged.
    const int other = authentication->currentIndex() == 0 ? 1 : 0;
    // The first accessible child of a combo box is its item list. Selecting a row through its
    // table interface is the screen reader's path, and the popup is never opened.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(authentication)->child(0);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    list->tableInterface()->selectRow(other);
    EXPECT_EQ(authentication->currentIndex(), other);

    T1To1Wizard wizard("TableToTable");
    wizard.Start();
    auto* table = wizard.VisiblePage()->findChild<QComboBox*>("cbbSourceTable");
    ASSERT_NE(table, nullptr);
    // At least two tables are needed so that row 1 exists.
    ASSERT_GT(table->count(), 1);
    list = QAccessible::queryAccessibleInterface(table)->child(0);
    list->tableInterface()->selectRow(1);
    EXPECT_EQ(table->currentIndex(), 1);
    wizard.VisiblePage()->close();
}

} // namespace
} // namespace zandolin::test
