#pragma once
// What the database tool tests share: the main window logged on to the test SQL Server (source) and
// a SQLite file (target), the trees' menu entries, and typing into the designer's grids.

#include "support/TestSqlServer.h"
#include "support/gui/TestApplication.h"
#include "ui/UMainForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace zandolin::test {

namespace fs = std::filesystem;

template <class T> T* Find(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline QStringList ChildTexts(const QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

inline QWidget* OpenCellEditor(QTableView* grid) {
    for (QWidget* child : grid->viewport()->findChildren<QWidget*>())
        if (child->isVisible() && (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child)))
            return child;
    return nullptr;
}

// Types text into a grid cell through the cell's editor and ends the edit with Return.
inline void TypeIntoCell(QTableView* grid, int row, int column, const QString& text) {
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell); // opens the editor (any edit trigger)
    if (!OpenCellEditor(grid))
        grid->edit(cell);
    QWidget* editor = OpenCellEditor(grid);
    ASSERT_NE(editor, nullptr) << "no editor for row " << row << " column " << column;
    auto* combo = qobject_cast<QComboBox*>(editor);
    QWidget* typed = combo && combo->isEditable() ? combo->lineEdit() : editor;
    auto* line = qobject_cast<QLineEdit*>(typed);
    if (line)
        line->selectAll();
    // Key events of QTest know only ASCII; other letters arrive as a typed text does.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    if (line && !ascii)
        line->insert(text);
    else
        QTest::keyClicks(typed, text);
    QTest::keyClick(typed, Qt::Key_Return);
}

// Toggles a check box cell with the space bar, as a keyboard user does.
inline void ToggleCell(QTableView* grid, int row, int column) {
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_Space);
}

inline bool IsChecked(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

inline QString Cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

class DBToolsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Server = std::make_unique<TestSqlServer>(); }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        Folder = fs::temp_directory_path() / ("zandolin-dbtools-" + std::to_string(getpid()));
        fs::create_directories(Folder);
        TargetFile = (Folder / "target.db").string();
        RunSqlite("CREATE TABLE Shipped (Id INTEGER PRIMARY KEY, Note TEXT)");
        App = std::make_unique<TTestZandolin>();
        Form = std::make_unique<TMainForm>(*App);
        Form->LogonOnFirstShow = false;
        App->LogonBothSides(*Server, TargetFile);
        AnswerNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        Form->Logon();
        ASSERT_TRUE(Form->IsLoggedOn());
    }
    void TearDown() override {
        Form.reset();
        App.reset();
        fs::remove_all(Folder);
    }

    // Runs a statement on the target file; with a result, the rows as "a|b" lines.
    QStringList RunSqlite(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(TargetFile.c_str(), &db);
        QStringList rows;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int count, char** values, char**) {
                QStringList row;
                for (int i = 0; i < count; ++i)
                    row << (values[i] ? values[i] : "NULL");
                static_cast<QStringList*>(out)->append(row.join('|'));
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }

    QTreeWidget* Tree(const char* side) const {
        return Find<QTreeWidget>(Form.get(), side == std::string("Source") ? "tvSourceDB" : "tvTargetDB");
    }
    QAction* MenuItem(const char* side, const QString& text) const {
        const char* menu = side == std::string("Source") ? "pmSourceDBTree" : "pmTargetDBTree";
        for (QAction* action : Find<QMenu>(Form.get(), menu)->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return nullptr;
    }
    void SelectObject(const char* side, int group, const QString& name) const {
        QTreeWidgetItem* node = Tree(side)->topLevelItem(0)->child(group);
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name)
                Tree(side)->setCurrentItem(node->child(i));
        ASSERT_EQ(Tree(side)->currentItem()->text(0), name);
    }
    QStringList Tables(const char* side) const { return ChildTexts(Tree(side)->topLevelItem(0)->child(0)); }

    static std::unique_ptr<TestSqlServer> Server;
    fs::path Folder;
    std::string TargetFile;
    std::unique_ptr<TTestZandolin> App;
    std::unique_ptr<TMainForm> Form;
};

inline std::unique_ptr<TestSqlServer> DBToolsTest::Server;

} // namespace zandolin::test
