/*
 * Tests the SQL Server table creator in two ways. First as text only, comparing the built
 * create-table and index statements with exact strings. Then against a test SQL Server, where the
 * statements run and the table is read back through the dictionary. The second test registers the
 * helper class under its name and gives the creator an executor before CreateTable runs.
 */
#include "base/URttiUtil.h"
#include "db/UUniSqlExecutor.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlDBDictionary.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/mssql/UMsSqlTableCreator.h"
#include "schema/TableCreatorTestSupport.h"
#include "support/TestSqlServer.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;
using test::AddIndex;
using test::MakeTable;

TEST(MsSqlTableCreatorTest, StatementTexts) {
    TMsSqlTableCreator creator;
    // The expected SQL shows the fourth field flag puts a column in the primary key and makes it
    // not null, and the fifth makes it an identity.
    auto info = MakeTable("Order Details",
                          {{"id", "int", "", true, true},
                           {"line", "int", "", true},
                           {"note", "nvarchar(50)", "it's"},
                           {"qty", "int", "0"}},
                          "dbo");
    AddIndex(*info, "ix_note", "note", "NON_UNIQUE");
    AddIndex(*info, "ix_line", "line", "NON_UNIQUE"); // one key column of two: serves lookups by line
    creator.SetTableInfo(info.get());
    creator.Build();

    // The constraint name drops the blank from the table name. Every default is quoted as a string
    // with its quote doubled, even the int one.
    EXPECT_EQ(creator.GetSql(), "create table [dbo].[Order Details] (\r\n"
                                "[id] int not null  IDENTITY,\r\n"
                                "[line] int not null ,\r\n"
                                "[note] nvarchar(50) DEFAULT 'it''s' ,\r\n"
                                "[qty] int DEFAULT '0' ,\r\n"
                                "CONSTRAINT pk_OrderDetails PRIMARY KEY([id],[line])\r\n"
                                ")");
    // SQL Server names indexes per table: the name stays as it is.
    EXPECT_EQ(creator.GetIndexSqls().Items(),
              (Strings{"create index ix_note on [dbo].[Order Details] ([note])",
                       "create index ix_line on [dbo].[Order Details] ([line])"}));
    EXPECT_EQ(creator.GetDefaultFieldType(), "nvarchar(255)");
    // The second mode lists the large-text types in lower case.
    EXPECT_EQ(creator.GetFieldTypeModes().Items(), (Strings{"nvarchar(255)", "[n]text, [n]varchar(max)"}));
}

// The statements run on the test SQL Server, and its catalog reads them back as they were meant.
TEST(MsSqlTableCreatorTest, CreatedTableReadsBackFromTheCatalog) {
    TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
    test::TestSqlServer server;
    std::unique_ptr<TUniConnection> connection = test::SqlServerConnection(server);
    connection->Connect();
    TUniSqlExecutor executor;
    executor.SetConnection(connection.get());
    TMsSqlTableCreator creator;
    creator.SetExecutor(&executor);

    auto info = MakeTable("Lines",
                          {{"id", "int", "", true, true},
                           {"line", "int", "", true},
                           {"code", "varchar(10)"},
                           {"qty", "int", "0"}},
                          "dbo");
    // A NotNulls value of -1 marks code as not null, the value the catalog reports for the key
    // columns.
    info->NotNulls.SetValue("code", "-1");
    AddIndex(*info, "ux_code", "code", "UNIQUE");
    AddIndex(*info, "ix_qty_code", "qty,code", "NON_UNIQUE");
    creator.SetTableInfo(info.get());
    ASSERT_TRUE(creator.CreateTable());

    TMsSqlDBDictionary dictionary;
    dictionary.SetConnection(connection.get());
    std::unique_ptr<TTableInfo> read = dictionary.GetTableInfo("dbo", "Lines");
    EXPECT_EQ(read->FieldTypes.Items(), (Strings{"id=int", "line=int", "code=varchar(10)", "qty=int"}));
    // Each not-null column reads back as -1, and qty, left nullable, as 0.
    EXPECT_EQ(read->NotNulls.Items(), (Strings{"id=-1", "line=-1", "code=-1", "qty=0"}));
    // Each key column maps to its position within the primary key.
    EXPECT_EQ(read->PrimaryKeys.Items(), (Strings{"id=1", "line=2"}));
    EXPECT_EQ(read->Identities.Items(), (Strings{"id=-1"}));
    EXPECT_EQ(read->IndexKinds.Values("ux_code"), "UNIQUE");
    EXPECT_EQ(read->IndexFields.Values("ix_qty_code"), "qty,code");
    // The default comes back in the server's stored form, in parentheses and still quoted.
    EXPECT_EQ(read->DefaultValues.Values("qty"), "('0')");
}

} // namespace
} // namespace zandolin
