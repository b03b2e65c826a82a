#pragma once
// The object tree of one side of the main window: a root node named after the database, "Tables"
// and "Views" below it and the objects of the chosen schema below those; the schema choice; and the
// tree's pop-up menu (refresh, create, drop, structure, data).

#include <QObject>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace zandolin {

class TCreateTableDlg;
class TDBDictionary;
class TDBObjectFactory;
class TUniSqlExecutor;

class TDBObjectView : public QObject {
    Q_OBJECT
public:
    enum TNodeImage { niRoot, niTables, niViews, niTable, niView };

    // The controls belong to the main window.
    TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaCombo, QMenu* popupMenu,
                  QObject* parent = nullptr);
    ~TDBObjectView() override;

    // Fills the schema choice and the tree from the factory's dictionary.
    void AttachDatabase(TDBObjectFactory* factory);
    // Empties the schema choice and the tree.
    void DetachDatabase();
    // Reads the tables and views of the chosen schema again.
    void ReloadObjects();

    // The selected table or view; empty when the selection is no object.
    std::string GetSelectedObject() const;
    // The selected object when it is a table.
    std::string GetSelectedTable() const;
    std::string GetSchema() const;
    TDBDictionary* GetDictionary() const { return Dictionary; }
    // The read-only designer that "View Table Struct" shows.
    TCreateTableDlg& GetTableDialog() const { return *TableDialog; }

signals:
    // The user asks for the selected object's data (menu entry or double click).
    void ViewDataRequested();

private:
    void CreateMenuItems();
    void SetMenuItemsEnabled(bool enabled);
    void FillSchemas();
    void BuildTree();
    void FillNode(QTreeWidgetItem* node, const std::unique_ptr<class TStringList>& names, TNodeImage image);
    void SchemaChanged(int index);
    void SelectionChanged();
    // The selected table; says "Please select a table." when there is none.
    bool RequireSelectedTable(std::string& table) const;
    void DropTableClicked();
    void CreateTableClicked();
    void ViewTableStructClicked();
    QTreeWidgetItem* FindChildNode(const QString& text) const;

    QTreeWidget* Tree;
    QLabel* SchemaLabel;
    QComboBox* SchemaCombo;
    QMenu* PopupMenu;
    TDBObjectFactory* Factory = nullptr;
    TDBDictionary* Dictionary = nullptr;
    std::unique_ptr<TUniSqlExecutor> Executor;
    std::unique_ptr<TCreateTableDlg> TableDialog;
    QAction* RefreshItem = nullptr;
    QAction* CreateTableItem = nullptr;
    QAction* DropTableItem = nullptr;
    QAction* ViewStructItem = nullptr;
    QAction* ViewDataItem = nullptr;
};

} // namespace zandolin
