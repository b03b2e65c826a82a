/*
 * Shows one connected database in a tree widget and a schema combo box, and runs the tree's pop-up
 * menu actions against it. AttachDatabase takes the factory's dictionary and connection, fills the
 * schema choice, builds the fixed root, Tables and Views skeleton, then fills the two folders with
 * the chosen schema's objects. DetachDatabase empties everything and clears the dictionary, which
 * the reload and selection handlers check before doing anything. The selected table and the chosen
 * schema are mirrored into the dictionary's SelectedTable and SelectedSchema. A double click or
 * the menu asks for an object's data through ViewDataRequested.
 */
#include "ui/UDBObjectView.h"

#include "base/UStringList.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UIcons.h"
#include "ui/UNewTableCreator.h"
#include "ui/UQtText.h"
#include "ui/UWaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

namespace zandolin {

namespace {

// The folder captions double as lookup keys: FindChildNode and GetSelectedTable compare node text
// against them.
const char* const TablesNode = "Tables";
const char* const ViewsNode = "Views";

// The names are indexed by TNodeImage, so their order follows the enum: niRoot takes the first
// name and niView the fifth.
QIcon NodeIcon(TDBObjectView::TNodeImage image) {
    static const char* const names[] = {"server-database", "folder", "folder", "x-office-spreadsheet",
                                        "view-list-text"};
    return ThemeIcon(names[image]);
}

// True for the root, which has no parent, and for Tables and Views, whose parent is the root;
// object nodes sit one level deeper.
bool IsFolder(const QTreeWidgetItem* item) {
    return !item->parent() || !item->parent()->parent();
}

} // namespace

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaCombo, QMenu* popupMenu,
                             QObject* parent)
    : QObject(parent), Tree(tree), SchemaLabel(schemaLabel), SchemaCombo(schemaCombo), PopupMenu(popupMenu),
      Executor(std::make_unique<TUniSqlExecutor>()), TableDialog(std::make_unique<TCreateTableDlg>()) {
    // The structure dialog is only ever filled from an existing table, so it is made read-only
    // once here.
    TableDialog->SetReadOnly();
    Tree->setHeaderHidden(true);
    Tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, translated from viewport coordinates to screen
    // coordinates.
    connect(Tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { PopupMenu->popup(Tree->viewport()->mapToGlobal(position)); });
    connect(Tree, &QTreeWidget::itemSelectionChanged, this, &TDBObjectView::SelectionChanged);
    // a folder (the database, Tables, Views) opens and closes with a click, not only with keys or its
    // small arrow; the first click of a double click does it, so the double click opens it too rather
    // than opening and closing it. A double click on an object shows its data.
    Tree->setExpandsOnDoubleClick(false);
    connect(Tree, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) {
        if (IsFolder(item))
            item->setExpanded(!item->isExpanded());
    });
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!GetSelectedObject().empty())
            emit ViewDataRequested();
    });
    // activated fires only on a user's choice, not when FillSchemas sets the index, so filling the
    // combo does not trigger a second reload.
    connect(SchemaCombo, &QComboBox::activated, this, &TDBObjectView::SchemaChanged);
    CreateMenuItems();
    SetMenuItemsEnabled(false);
}

TDBObjectView::~TDBObjectView() = default;

void TDBObjectView::CreateMenuItems() {
    // Each action is parented to the menu, so Qt deletes it together with the menu.
    auto makeItem = [this](const char* caption, const char* hint) {
        auto* item = new QAction(caption, PopupMenu);
        item->setToolTip(hint);
        item->setStatusTip(hint);
        return item;
    };
    RefreshItem = makeItem("Refresh", "Refresh Object Tree");
    CreateTableItem = makeItem("Create Table", "Create New Table");
    DropTableItem = makeItem("Drop Table", "Drop Table");
    ViewStructItem = makeItem("View Table Struct", "View Table Struct");
    ViewDataItem = makeItem("View Table Data", "View Table Data");
    RefreshItem->setShortcut(QKeySequence::Refresh);
    // Because the action is added to the tree with a widget context, the refresh key works only
    // while the tree has focus.
    RefreshItem->setShortcutContext(Qt::WidgetShortcut);
    Tree->addAction(RefreshItem);

    // The view's actions go before whatever the menu already holds, with a separator between the
    // two groups; an empty menu just gets the five actions and no separator.
    QAction* first = PopupMenu->actions().isEmpty() ? nullptr : PopupMenu->actions().first();
    PopupMenu->insertActions(first,
                             {RefreshItem, CreateTableItem, DropTableItem, ViewStructItem, ViewDataItem});
    if (first)
        PopupMenu->insertSeparator(first);

    connect(RefreshItem, &QAction::triggered, this, &TDBObjectView::ReloadObjects);
    connect(CreateTableItem, &QAction::triggered, this, &TDBObjectView::CreateTableClicked);
    connect(DropTableItem, &QAction::triggered, this, &TDBObjectView::DropTableClicked);
    connect(ViewStructItem, &QAction::triggered, this, &TDBObjectView::ViewTableStructClicked);
    connect(ViewDataItem, &QAction::triggered, this, &TDBObjectView::ViewDataRequested);
}

void TDBObjectView::SetMenuItemsEnabled(bool enabled) {
    for (QAction* item : {RefreshItem, CreateTableItem, ViewDataItem})
        item->setEnabled(enabled);
    // Drop and structure also need a table to be selected, so with a view or folder selected they
    // stay disabled even after attaching.
    bool tableSelected = enabled && !GetSelectedTable().empty();
    DropTableItem->setEnabled(tableSelected);
    ViewStructItem->setEnabled(tableSelected);
}

void TDBObjectView::AttachDatabase(TDBObjectFactory* factory) {
    Factory = factory;
    Dictionary = factory->GetDictionary();
    Executor->SetConnection(factory->GetConnection());
    // The order matters: ReloadObjects reads the schema from the combo and needs the Tables and
    // Views nodes that BuildTree creates.
    FillSchemas();
    BuildTree();
    ReloadObjects();
    SetMenuItemsEnabled(true);
}

void TDBObjectView::DetachDatabase() {
    SchemaCombo->clear();
    SchemaCombo->setEnabled(false);
    Tree->clear();
    SetMenuItemsEnabled(false);
    // With Dictionary cleared, ReloadObjects and SelectionChanged do nothing until the next
    // attach.
    Factory = nullptr;
    Dictionary = nullptr;
    Executor->SetConnection(nullptr);
}

void TDBObjectView::FillSchemas() {
    SchemaCombo->clear();
    bool serverDatabase = Dictionary->IsServerDatabase();
    SchemaLabel->setVisible(serverDatabase);
    SchemaCombo->setVisible(serverDatabase);
    // Databases without schemas hide the combo and leave it empty, so GetSchema yields an empty
    // string for them.
    if (!serverDatabase)
        return;
    std::unique_ptr<TStringList> schemas = Dictionary->GetSchemas();
    for (const std::string& schema : *schemas)
        SchemaCombo->addItem(ToQString(schema));
    // When the default schema is not in the list, findText gives -1 and the combo ends up with no
    // current item.
    SchemaCombo->setCurrentIndex(SchemaCombo->findText(ToQString(Dictionary->GetDefaultSchema())));
    SchemaCombo->setEnabled(true);
    // Set here because setCurrentIndex does not emit activated, so SchemaChanged does not run.
    Dictionary->SelectedSchema = GetSchema();
}

void TDBObjectView::BuildTree() {
    Tree->clear();
    auto* root = new QTreeWidgetItem(Tree, {ToQString(Dictionary->GetConnectionDescription())});
    root->setIcon(0, NodeIcon(niRoot));
    for (auto [text, image] : {std::pair{TablesNode, niTables}, std::pair{ViewsNode, niViews}}) {
        auto* node = new QTreeWidgetItem(root, {text});
        node->setIcon(0, NodeIcon(image));
        // ShowIndicator keeps the expand arrow visible while a folder still has no children.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

QTreeWidgetItem* TDBObjectView::FindChildNode(const QString& text) const {
    QTreeWidgetItem* root = Tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text)
            return root->child(i);
    return nullptr;
}

void TDBObjectView::ReloadObjects() {
    // There is nothing to load before AttachDatabase has built the tree, or after DetachDatabase.
    if (!Dictionary || Tree->topLevelItemCount() == 0)
        return;
    TWaitCursor wait;
    std::string schema = GetSchema();
    FillNode(FindChildNode(TablesNode), Dictionary->GetTables(schema), niTable);
    FillNode(FindChildNode(ViewsNode), Dictionary->GetViews(schema), niView);
    Tree->topLevelItem(0)->setExpanded(true);
    Tree->scrollToTop();
}

void TDBObjectView::FillNode(QTreeWidgetItem* node, const std::unique_ptr<TStringList>& names,
                             TNodeImage image) {
    // takeChildren detaches the old object nodes and qDeleteAll frees them, since removed items
    // are no longer owned by the tree.
    qDeleteAll(node->takeChildren());
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(names->Count()));
    for (const std::string& name : *names) {
        auto* item = new QTreeWidgetItem({ToQString(name)});
        item->setIcon(0, NodeIcon(image));
        items.append(item);
    }
    node->addChildren(items);
}

std::string TDBObjectView::GetSelectedObject() const {
    QList<QTreeWidgetItem*> selected = Tree->selectedItems();
    // Only a single selected item at depth two (root, folder, object) counts as an object;
    // folders, the root and multiple selections give an empty string.
    if (selected.size() != 1 || !selected.first()->parent() || !selected.first()->parent()->parent())
        return {};
    return selected.first()->text(0).toStdString();
}

std::string TDBObjectView::GetSelectedTable() const {
    std::string object = GetSelectedObject();
    // The parent folder decides: an object under "Views" gives an empty string.
    if (object.empty() || Tree->selectedItems().first()->parent()->text(0) != TablesNode)
        return {};
    return object;
}

std::string TDBObjectView::GetSchema() const {
    return SchemaCombo->currentText().toStdString();
}

void TDBObjectView::SchemaChanged(int) {
    std::string schema = GetSchema();
    // The root's caption is replaced by the schema name.
    if (QTreeWidgetItem* root = Tree->topLevelItem(0))
        root->setText(0, ToQString(schema));
    ReloadObjects();
    if (Dictionary)
        Dictionary->SelectedSchema = schema;
}

void TDBObjectView::SelectionChanged() {
    std::string table = GetSelectedTable();
    // Without a dictionary both actions stay disabled, whatever is selected.
    DropTableItem->setEnabled(Dictionary && !table.empty());
    ViewStructItem->setEnabled(Dictionary && !table.empty());
    if (Dictionary)
        Dictionary->SelectedTable = table;
}

bool TDBObjectView::RequireSelectedTable(std::string& table) const {
    table = GetSelectedTable();
    if (table.empty())
        QMessageBox::information(Tree, "Zandolin", "Please select a table.");
    return !table.empty();
}

void TDBObjectView::DropTableClicked() {
    std::string table;
    if (!RequireSelectedTable(table))
        return;
    // Nothing is dropped unless the user answers Ok.
    if (QMessageBox::question(Tree, "Zandolin", ToQString("Drop table " + table + "?"),
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    Executor->Execute(Dictionary->GetDropTableSql(GetSchema(), table));
    ReloadObjects();
}

void TDBObjectView::CreateTableClicked() {
    if (!Factory)
        return;
    TNewTableCreator(*Factory).Execute();
    // Reloaded whatever the outcome: a table may exist although an index failed.
    ReloadObjects();
}

void TDBObjectView::ViewTableStructClicked() {
    std::string table;
    if (!Factory || !RequireSelectedTable(table))
        return;
    std::unique_ptr<TTableInfo> info;
    {
        // The wait cursor is scoped to reading the table info, so it is gone before the modal
        // dialog opens.
        TWaitCursor wait;
        info = Dictionary->GetTableInfo(GetSchema(), table);
    }
    // The creator lives until this method returns, so it outlives the modal dialog that was given
    // its pointer.
    std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator(Factory->GetDBType());
    TableDialog->SetTableCreator(creator.get());
    TableDialog->SetDictionary(Dictionary);
    TableDialog->FillFromTableInfo(*info);
    TableDialog->ShowModal();
}

} // namespace zandolin
