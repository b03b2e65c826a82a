/*
 * Checks that the destination table designer is filled from the source, either from a source
 * table's columns or from a source query's fields, with names and types converted for the target.
 * ShowAndCancel reads the designer the creator opens and cancels it. Execute therefore reports
 * false each time, and one creator can be reused with another source.
 */
#include "DBToolsTest.h"
#include "db/UDBObjectFactory.h"
#include "session/UQuerySourceOptions.h"
#include "session/USourceTableOptions.h"
#include "session/UTableSourceOptions.h"
#include "ui/UDesignGridModel.h"
#include "ui/UDestTableCreator.h"

#include <QPushButton>

namespace zandolin::test {
namespace {

using C = TColumnGridModel::TColumn;

// The designer as the destination page opens it: its table name and "name type" per column.
struct TFilled {
    QString TableName;
    QStringList Columns;
};

TFilled ShowAndCancel(TDestTableCreator& creator) {
    TFilled filled;
    AnswerNextModal([&](QWidget* designer) {
        filled.TableName = Find<QLineEdit>(designer, "edtTableName")->text();
        auto* grid = Find<QTableView>(designer, "grdColumns");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            filled.Columns << Cell(grid, row, C::gcName) + " " + Cell(grid, row, C::gcType);
        Find<QPushButton>(designer, "btnCancel")->click();
    });
    EXPECT_FALSE(creator.Execute());
    return filled;
}

TEST_F(DBToolsTest, DestinationTableIsDesignedFromTheSourceTableOrTheQueryFields) {
    TDestTableCreator creator(*App->GetSourceDBObjectFactory(), *App->GetDestDBObjectFactory());
    // The empty schema and the spaced name give 'Lines_Copy' in the designer, the space replaced
    // by an underscore. The name stays the same when the source changes.
    creator.SetDestTable("", "Lines Copy");

    TTableSourceOptions table(App->GetSourceDBObjectFactory(), App->GetSourceConvertObjectFactory());
    table.SetSchema("dbo");
    table.GetTableOptions().SourceTable = "Order Lines";
    creator.SetSourceOptions(&table);
    TFilled fromTable = ShowAndCancel(creator);
    EXPECT_EQ(fromTable.TableName, "Lines_Copy");
    EXPECT_EQ(fromTable.Columns,
              QStringList({"OrderId integer", "Line_No integer", "ProductId integer", "Quantity integer",
                           "Unit_Price numeric(10,2)", "Discount real"}));

    TQuerySourceOptions query(App->GetSourceDBObjectFactory(), App->GetSourceConvertObjectFactory());
    // The bracketed '[Full Name]' comes out as 'Full_Name', so query field names are converted the
    // same way as table column names.
    query.SetSql("select CustomerId, [Full Name], CreatedAt from dbo.Customers");
    creator.SetSourceOptions(&query);
    TFilled fromQuery = ShowAndCancel(creator);
    EXPECT_EQ(fromQuery.TableName, "Lines_Copy");
    EXPECT_EQ(fromQuery.Columns,
              QStringList({"CustomerId integer", "Full_Name nvarchar(100)", "CreatedAt datetime"}));
}

} // namespace
} // namespace zandolin::test
