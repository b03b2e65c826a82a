/*
 * Tests the database object tree and the actions on its objects. Choosing a schema refills the
 * tree, folders open with mouse clicks, and menu items are enabled by the kind of object selected.
 * The table structure designer opens read-only with its columns, indexes and foreign keys. Each
 * test drives the form through its controls and named menu items. Modal windows are read inside
 * callbacks registered before the action that opens them, and the captured values are asserted
 * once that action returns.
 */
#include "DBToolsTest.h"
#include "ui/UDesignGridModel.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace zandolin::test {
namespace {

using C = TColumnGridModel::TColumn;
using I = TIndexGridModel::TColumn;

TEST_F(DBToolsTest, TreeShowsTheObjectsOfTheChosenSchema) {
    auto* schemas = Find<QComboBox>(Form.get(), "cbbSourceSchema");
    EXPECT_TRUE(Tables("Source").contains("Customers"));
    schemas->setCurrentIndex(schemas->findText("Lager"));
    // setCurrentIndex alone does not emit activated, the signal a user's choice sends, so it is
    // emitted by hand to make the form reload the tree for the chosen schema.
    emit schemas->activated(schemas->currentIndex());
    EXPECT_EQ(Tree("Source")->topLevelItem(0)->text(0), "Lager");
    EXPECT_EQ(Tables("Source"), QStringList({"Bestände Übersicht"}));
    // Child 1 of the schema node is the views folder; this schema has no views, so it stays empty.
    EXPECT_TRUE(ChildTexts(Tree("Source")->topLevelItem(0)->child(1)).isEmpty());
}

// A folder opens and closes with the mouse too: a click on it, a double click, or its arrow.
TEST_F(DBToolsTest, FoldersOpenWithAClickOrADoubleClick) {
    // The form must be shown so the tree is laid out and item rectangles exist for the clicks to
    // hit.
    Form->show();
    QTreeWidget* tree = Tree("Source");
    // Collapsing everything first makes the state before each click known, whatever the form
    // opened.
    tree->collapseAll();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* tables = root->child(0);
    QTreeWidgetItem* views = root->child(1);
    auto click = [&](QTreeWidgetItem* item, bool twice) {
        QCoreApplication::processEvents(); // the rows are laid out again after a folder opened
        const QPoint at = tree->visualItemRect(item).center();
        if (twice) // through the window, which makes the second click a double click as a user's is
            QTest::mouseDClick(Form->windowHandle(), Qt::LeftButton, {},
                               tree->viewport()->mapTo(Form.get(), at));
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    };
    click(root, false);
    EXPECT_TRUE(root->isExpanded());
    click(tables, false);
    EXPECT_TRUE(tables->isExpanded());
    click(tables, false);
    EXPECT_FALSE(tables->isExpanded());
    click(views, true);
    EXPECT_TRUE(views->isExpanded());
    click(views, true);
    EXPECT_FALSE(views->isExpanded());
    // its arrow still opens it once
    QRect row = tree->visualItemRect(tables);
    // visualItemRect starts after the item's indentation, so half an indentation to its left lands
    // on the branch arrow in that row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    // The tables folder was left closed by the second single click, so this expansion comes from
    // the arrow click alone.
    EXPECT_TRUE(tables->isExpanded());
}

TEST_F(DBToolsTest, AViewIsNoTableForDropAndStructure) {
    // Index 1 picks the views folder and index 0 the tables folder; a view keeps data viewing but
    // loses drop and structure, which need a table.
    SelectObject("Source", 1, "Order Totals");
    EXPECT_FALSE(MenuItem("Source", "Drop Table")->isEnabled());
    EXPECT_FALSE(MenuItem("Source", "View Table Struct")->isEnabled());
    EXPECT_TRUE(MenuItem("Source", "View Table Data")->isEnabled());
    SelectObject("Source", 0, "Orders");
    EXPECT_TRUE(MenuItem("Source", "View Table Struct")->isEnabled());
}

TEST_F(DBToolsTest, TableStructureIsShownReadOnly) {
    SelectObject("Source", 0, "Customers");
    QStringList rows, indexes;
    QString table, schema;
    bool buttonsHidden = false, editable = true;
    AnswerNextModal([&](QWidget* designer) {
        table = Find<QLineEdit>(designer, "edtTableName")->text();
        schema = Find<QComboBox>(designer, "cbbSchema")->currentText();
        buttonsHidden = Find<QToolButton>(designer, "btnInsertColumn")->isHidden() &&
                        Find<QToolButton>(designer, "btnDeleteIndex")->isHidden();
        auto* columns = Find<QTableView>(designer, "grdColumns");
        for (int row = 0; row < columns->model()->rowCount(); ++row)
            rows << QStringList({Cell(columns, row, C::gcName), Cell(columns, row, C::gcType),
                                 Cell(columns, row, C::gcDefault),
                                 IsChecked(columns, row, C::gcNotNull) ? "not null" : "",
                                 IsChecked(columns, row, C::gcPrimaryKey) ? "key" : "",
                                 IsChecked(columns, row, C::gcIdentity) ? "identity" : ""})
                        .join('|');
        // Only the first row's name cell is probed; false means the designer's model refuses edits
        // there.
        editable = columns->model()->flags(columns->model()->index(0, C::gcName)) & Qt::ItemIsEditable;
        auto* indexGrid = Find<QTableView>(designer, "grdIndexes");
        for (int row = 0; row < indexGrid->model()->rowCount(); ++row)
            indexes << Cell(indexGrid, row, I::icName) + "=" + Cell(indexGrid, row, I::icColumns) + " " +
                           Cell(indexGrid, row, I::icKind);
        Find<QPushButton>(designer, "btnOK")->click();
    });
    MenuItem("Source", "View Table Struct")->trigger();

    EXPECT_EQ(table, "Customers");
    EXPECT_EQ(schema, "dbo");
    EXPECT_TRUE(buttonsHidden);
    EXPECT_FALSE(editable);
    // Each row joins name, type, default and the three flag words with '|', so an empty slot is an
    // empty default or an unset flag. For example, Country has default ('FR') and is not null, but
    // is neither key nor identity.
    EXPECT_EQ(rows,
              QStringList({"CustomerId|int||not null|key|identity", "Full_Name|nvarchar(100)||not null||",
                           "Email|varchar(200)||||", "City|nvarchar(60)||||",
                           "Country|char(2)|('FR')|not null||", "Credit|money|((0))|not null||",
                           "IsActive|bit|((1))|not null||", "CreatedAt|datetime|(getdate())|not null||"}));
    EXPECT_TRUE(indexes.contains("IX_Customers_City=City NON_UNIQUE")) << indexes.join(", ").toStdString();
}

// A table's foreign keys are shown on a page of their own, read-only; a table without keys hides it.
TEST_F(DBToolsTest, ForeignKeysOfATableAreShown) {
    // The quoted table name holds a space, and the table refers to itself through a column-level
    // REFERENCES with no column list. It also has one single-column key and one two-column key,
    // each setting one referential action.
    RunSqlite(
        "CREATE TABLE \"Line s\" (Id INTEGER PRIMARY KEY, Ship INTEGER, Code TEXT, Region TEXT, "
        "Up INTEGER REFERENCES \"Line s\", FOREIGN KEY (Ship) REFERENCES Shipped (Id) ON DELETE CASCADE, "
        "FOREIGN KEY (Code, Region) REFERENCES Areas (Code, Region) ON UPDATE SET NULL)");
    // Refresh reloads the target tree so the new table can be selected.
    MenuItem("Target", "Refresh")->trigger();
    QStringList keys;
    bool shownForLines = false, shownForShipped = true, editable = true;
    AnswerNextModal([&](QWidget* designer) {
        auto* pages = Find<QTabWidget>(designer, "pcTable");
        // Tab 2 is the foreign key page; isTabVisible tells whether the designer hid it.
        shownForLines = pages->isTabVisible(2);
        auto* grid = Find<QTableView>(designer, "grdForeignKeys");
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                cells << Cell(grid, row, column);
            keys << cells.join('|');
        }
        editable = grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable;
        Find<QPushButton>(designer, "btnOK")->click();
    });
    // The first callback answers this designer, the one for the table with keys.
    SelectObject("Target", 0, "Line s");
    MenuItem("Target", "View Table Struct")->trigger();
    // Registered after the first designer has closed, so it answers the second one, for Shipped.
    AnswerNextModal([&](QWidget* designer) {
        shownForShipped = Find<QTabWidget>(designer, "pcTable")->isTabVisible(2);
        Find<QPushButton>(designer, "btnOK")->click();
    });
    SelectObject("Target", 0, "Shipped");
    MenuItem("Target", "View Table Struct")->trigger();

    EXPECT_TRUE(shownForLines);
    EXPECT_FALSE(shownForShipped);
    EXPECT_FALSE(editable);
    // The first cell of each row is empty, and a column-level reference without a column list
    // shows as '(primary key)'. Actions not given show as NO ACTION.
    EXPECT_EQ(keys, QStringList({"|Up|Line s|(primary key)|NO ACTION|NO ACTION",
                                 "|Ship|Shipped|Id|CASCADE|NO ACTION",
                                 "|Code, Region|Areas|Code, Region|NO ACTION|SET NULL"}));
}

TEST_F(DBToolsTest, StructureAndDropWantATable) {
    Tree("Target")->clearSelection();
    QString message;
    AnswerNextModal([&](QWidget* box) {
        message = MessageBoxText(box);
        static_cast<QDialog*>(box)->accept();
    });
    // The item is disabled with nothing selected; forcing it on reaches the handler's own check
    // for a selected table.
    MenuItem("Target", "View Table Struct")->setEnabled(true); // as a shortcut would reach it
    MenuItem("Target", "View Table Struct")->trigger();
    EXPECT_EQ(message, "Please select a table.");
}

} // namespace
} // namespace zandolin::test
