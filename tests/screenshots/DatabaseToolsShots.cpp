// The object trees' pop-up menu, the table designer, "Sql Message", "View Data" and "Database
// Information".
#include "ScreenshotContext.h"
#include "db/UDBObjectFactory.h"
#include "schema/UCreateTableCommand.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"
#include "schema/UTableInfoMapper.h"
#include "support/gui/TestApplication.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBInfoDlg.h"
#include "ui/UMainForm.h"
#include "ui/USqlMessageForm.h"
#include "ui/UViewDataForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>

namespace zandolin {

namespace {

// A pop-up menu is a window of its own: the picture puts it over the main window where it opened.
void SaveWithMenu(TScreenshotContext& context, const char* treeName, const char* menuName,
                  const QString& table, const QString& name) {
    // The tree and the menu are looked up by object name on the main window; if the menu is
    // missing or the table is not in the tree, the function returns without writing either menu
    // picture.
    TMainForm& mainForm = context.MainForm;
    auto* tree = mainForm.findChild<QTreeWidget*>(treeName);
    auto* menu = mainForm.findChild<QMenu*>(menuName);
    // Expanding the whole tree makes the matched item visible, so visualItemRect below gives its
    // real place rather than an empty rectangle.
    tree->expandAll();
    // Only the first exact match is used, so if one name sits under two nodes, the menu opens on
    // the one that comes earlier in tree order.
    const QList<QTreeWidgetItem*> found = tree->findItems(table, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty() || !menu)
        return;
    tree->setCurrentItem(found.first());
    // This writes <name>.png once, and the composed picture below then overwrites it. What is left
    // from this call is the window shown and events processed, so the item is drawn selected when
    // the main window is grabbed.
    context.Shots.Save(&mainForm, name); // paints the selection first
    const QRect item = tree->visualItemRect(found.first());
    // popup takes global coordinates, and visualItemRect is in viewport coordinates, so the item's
    // centre is mapped through the viewport rather than the tree widget, whose header would shift
    // it.
    menu->popup(tree->viewport()->mapToGlobal(item.center()));
    // Ten rounds of up to 20 ms each let the menu open and paint before it is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    // The main window's grab does not contain the menu, which is a separate top-level window. The
    // menu's own grab is painted onto it at the menu's global position, mapped into main-window
    // coordinates.
    QPixmap picture = mainForm.grab();
    QPainter painter(&picture);
    painter.drawPixmap(mainForm.mapFromGlobal(menu->pos()), menu->grab());
    painter.end();
    // Hiding the menu keeps it from staying open over the pictures taken after this one.
    menu->hide();
    // A frameless label holding the composed pixmap lets Save write it through the same show,
    // paint and grab path as any window.
    QLabel composed;
    composed.setWindowFlag(Qt::FramelessWindowHint);
    composed.setPixmap(picture);
    context.Shots.Save(&composed, name);
}

void DrawDesigner(TScreenshotContext& context) {
    // The designer is filled from the source server's dbo.Customers, mapped to the destination's
    // database type with an empty schema, so the picture shows the columns converted to the
    // target.
    TDBObjectFactory& target = *context.App.GetDestDBObjectFactory();
    TTableInfoMapper mapper(context.App.GetSourceDBObjectFactory()->GetDictionary());
    std::unique_ptr<TTableInfo> info = mapper.Map(context.App.GetSourceDBType(), "dbo", "Customers",
                                                  context.App.GetDestDBType(), "", "Customers");
    // The creator must outlive the designer's use of it, because it also builds the SQL text for
    // the message form below.
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(target.GetDBType());
    TCreateTableDlg designer(&context.MainForm);
    designer.SetTableCreator(creator.get());
    designer.SetDictionary(target.GetDictionary());
    designer.FillFromTableInfo(*info);
    context.Shots.Save(&designer, "create-table");
    // The action is found by object name and triggered like a menu pick, so the second picture
    // shows the designer after View SQL.
    designer.findChild<QAction*>("actViewSql")->trigger();
    context.Shots.Save(&designer, "create-table-sql");
    designer.hide();

    TSqlMessageForm message(&context.MainForm);
    // The message's SQL comes from the design as the designer holds it now, gathered with an empty
    // schema, not from the mapped source info.
    std::unique_ptr<TTableInfo> designed = designer.GetDesign().Gather("", designer.GetTableName());
    creator->SetTableInfo(designed.get());
    creator->Build();
    message.SetMessage("Table created.", false);
    message.SetSql(creator->GetSqlText());
    context.Shots.Save(&message, "sql-message");
    message.hide();
}

void DrawTableStructure(TScreenshotContext& context) {
    auto* tree = context.MainForm.findChild<QTreeWidget*>("tvSourceDB");
    const QList<QTreeWidgetItem*> found = tree->findItems("Orders", Qt::MatchExactly | Qt::MatchRecursive);
    QAction* viewStruct = nullptr;
    // The action is matched by its visible caption, so a changed caption leaves viewStruct null
    // and this picture is skipped.
    for (QAction* action : context.MainForm.findChild<QMenu*>("pmSourceDBTree")->actions())
        if (action->text() == "View Table Struct")
            viewStruct = action;
    if (found.isEmpty() || !viewStruct)
        return;
    tree->setCurrentItem(found.first());
    // The structure window is modal. The handler is queued before the trigger so that it saves and
    // accepts the dialog once it opens, which lets trigger return.
    test::AnswerNextModal([&](QWidget* dialog) {
        context.Shots.Save(dialog, "table-structure");
        static_cast<QDialog*>(dialog)->accept();
    });
    viewStruct->trigger();
}

void DrawViewData(TScreenshotContext& context) {
    TViewDataForm form(&context.MainForm);
    form.SetFactory(context.App.GetSourceDBObjectFactory());
    // ShowData opens its rows in a modal dialog. The handler queued here saves and closes it, so
    // ShowData can return.
    test::AnswerNextModal([&](QWidget* dialog) {
        context.Shots.Save(dialog, "view-data");
        static_cast<QDialog*>(dialog)->accept();
    });
    form.ShowData("select * from [dbo].[Customers]");
}

} // namespace

void DrawDatabaseTools(TScreenshotContext& context) {
    SaveWithMenu(context, "tvSourceDB", "pmSourceDBTree", "Customers", "source-tree-menu");
    // Orders is one of the tables that MakeTargetFile creates in the SQLite target file.
    SaveWithMenu(context, "tvTargetDB", "pmTargetDBTree", "Orders", "target-tree-menu");
    DrawDesigner(context);
    DrawTableStructure(context);
    DrawViewData(context);
    TDBInfoDlg info(&context.MainForm);
    context.Shots.Save(&info, "database-information");
    info.hide();
}

} // namespace zandolin
