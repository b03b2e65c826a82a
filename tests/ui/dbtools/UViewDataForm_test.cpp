/*
 * Opens the data viewer modally on a query and reads back its count label, headers, first row and
 * column widths, plus the row the navigator's last action moves to. ShowData registers the answer
 * before calling ShowData on the form, which returns only once the viewer is closed.
 */
#include "DBToolsTest.h"
#include "db/UDBObjectFactory.h"
#include "ui/UViewDataForm.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace zandolin::test {
namespace {

struct TShown {
    QString Count;
    int Rows = 0;
    QStringList Headers;
    QStringList FirstRow;
    int WidestColumn = 0;
    int RowAfterLast = -1;
};

TShown ShowData(TDBObjectFactory* factory, const std::string& sql) {
    TViewDataForm form;
    form.SetFactory(factory);
    TShown shown;
    AnswerNextModal([&](QWidget* dialog) {
        auto* grid = Find<QTableView>(dialog, "grdData");
        // The tester checks the grid's model for consistency while it is used and, being fatal,
        // aborts on any fault. It is parented to the dialog so it goes with it.
        new QAbstractItemModelTester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     dialog);
        shown.Count = Find<QLabel>(dialog, "txtCount")->text();
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            shown.Headers << grid->model()->headerData(column, Qt::Horizontal).toString();
            shown.FirstRow << Cell(grid, 0, column);
            shown.WidestColumn = std::max(shown.WidestColumn, grid->columnWidth(column));
        }
        Find<QAction>(dialog, "actLast")->trigger();
        shown.RowAfterLast = grid->currentIndex().row();
        shown.Rows = grid->model()->rowCount();
        Find<QPushButton>(dialog, "btnClose")->click();
    });
    EXPECT_TRUE(form.ShowData(sql));
    return shown;
}

TEST_F(DBToolsTest, ViewDataShowsTheRowsWithTheirCount) {
    TShown shown = ShowData(App->GetSourceDBObjectFactory(), "select * from [dbo].[Events]");
    EXPECT_EQ(shown.Count, "1000 Records");
    EXPECT_EQ(shown.Headers, QStringList({"EventId", "Kind", "Happened", "Note"}));
    EXPECT_EQ(shown.FirstRow.first(), "1");
    EXPECT_EQ(shown.Rows, 1000);
    EXPECT_EQ(shown.RowAfterLast, 999) << "the navigator goes to the last row";
    // Every column is kept to at most 200 pixels, checked on the widest.
    EXPECT_LE(shown.WidestColumn, 200);
}

TEST_F(DBToolsTest, ViewDataShowsTextAsStored) {
    RunSqlite("INSERT INTO Shipped VALUES (1, 'a'), (2, 'fixed  ')");
    TShown shown = ShowData(App->GetDestDBObjectFactory(), "select Note from Shipped order by Id desc");
    EXPECT_EQ(shown.Rows, 2);
    // The stored trailing spaces must come through; the descending order puts that row first.
    EXPECT_EQ(shown.FirstRow, QStringList({"fixed  "})) << "text is not trimmed";
    EXPECT_EQ(shown.RowAfterLast, 1);
}

} // namespace
} // namespace zandolin::test
