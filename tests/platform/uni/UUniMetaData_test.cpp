// Metadata kinds of both providers: tables and views, columns, indexes and their columns.
#include "UniTestSupport.h"
#include "platform/uni/UUniMetaData.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// The named columns of every row of a metadata kind.
TRows Read(TUniConnection& connection, const char* kind,
           std::vector<std::pair<const char*, std::string>> restrictions, std::vector<const char*> columns) {
    // Read opens a metadata set on the connection. The restrictions are set before Open so they
    // filter the rows, and each row's named columns are read in the given order. NULLs come back
    // as "<null>" through ValueText.
    TUniMetaData metaData;
    metaData.SetConnection(&connection);
    metaData.SetMetaDataKind(kind);
    for (const auto& [name, value] : restrictions)
        metaData.Restrictions().SetValue(name, value);
    metaData.Open();
    TRows rows;
    // Eof is tested before every read, so a kind that yields no rows gives an empty result.
    for (; !metaData.Eof(); metaData.Next()) {
        rows.emplace_back();
        for (const char* column : columns)
            rows.back().push_back(test::ValueText(metaData.FieldByName(column)));
    }
    return rows;
}

TEST(SqliteMetaData, KindsFromTheSchemaAndPragmas) {
    test::TTempDir dir;
    // ForceCreateDatabase makes the provider create the file in the fresh temp folder.
    auto connection = test::SqliteConnection(dir.File("meta.db"));
    connection->ExecSQL(
        "create table [Order Lines] (id integer primary key autoincrement, code varchar(20) not null "
        "unique, price numeric(10,2) default 0, note text, stamp datetime default "
        "(datetime('now','localtime')))");
    connection->ExecSQL("create index ix_code_price on [Order Lines] (code, price desc)");
    connection->ExecSQL("create view v as select id from [Order Lines]");
    connection->ExecSQL("insert into [Order Lines] (code) values ('a')");

    // sqlite_sequence is SQLite's own table that comes with an AUTOINCREMENT column, and the view
    // is reported with type VIEW.
    EXPECT_EQ(Read(*connection, "Tables", {}, {"TABLE_NAME", "TABLE_TYPE"}),
              (TRows{{"Order Lines", "TABLE"}, {"sqlite_sequence", "TABLE"}, {"v", "VIEW"}}));
    // TABLE_CATALOG is the database file's path; together with TABLE_TYPE VIEW only v remains.
    EXPECT_EQ(Read(*connection, "Tables", {{"TABLE_TYPE", "VIEW"}, {"TABLE_CATALOG", dir.File("meta.db")}},
                   {"TABLE_NAME"}),
              (TRows{{"v"}}));
    // Length comes from varchar(20), and precision and scale come from numeric(10,2). NULLABLE 0
    // marks only the NOT NULL column, and the stamp default is the expression without its outer
    // parentheses.
    EXPECT_EQ(Read(*connection, "Columns", {{"TABLE_NAME", "Order Lines"}},
                   {"COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE",
                    "NULLABLE", "DEFAULT_VALUE"}),
              // SQLite itself spells its standard type names in capitals.
              (TRows{{"id", "1", "INTEGER", "<null>", "<null>", "<null>", "1", "<null>"},
                     {"code", "2", "varchar(20)", "20", "<null>", "<null>", "0", "<null>"},
                     {"price", "3", "numeric(10,2)", "<null>", "10", "2", "1", "0"},
                     {"note", "4", "TEXT", "<null>", "<null>", "<null>", "1", "<null>"},
                     {"stamp", "5", "datetime", "<null>", "<null>", "<null>", "1",
                      "datetime('now','localtime')"}}));
    // The key's own index is the key, not an index; a UNIQUE constraint is one.
    EXPECT_EQ(
        Read(*connection, "Indexes", {{"TABLE_NAME", "Order Lines"}}, {"INDEX_NAME", "TABLE_NAME", "UNIQUE"}),
        (TRows{{"ix_code_price", "Order Lines", "0"},
               {"sqlite_autoindex_Order Lines_1", "Order Lines", "1"}}));
    // Positions count from 1, and the sort order follows each column's direction in the index
    // definition.
    EXPECT_EQ(Read(*connection, "IndexColumns",
                   {{"TABLE_NAME", "Order Lines"}, {"INDEX_NAME", "ix_code_price"}},
                   {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"}),
              (TRows{{"ix_code_price", "code", "1", "ASC"}, {"ix_code_price", "price", "2", "DESC"}}));
    // A kind the SQLite provider does not serve throws instead of giving an empty set.
    EXPECT_THROW(Read(*connection, "Procedures", {}, {}), std::exception);
}

// The expected names come from the test server's fixture database: the Order Totals view and the
// Customers, Products and Orders tables, plus a table in the Lager schema.
TEST(SqlServerMetaData, KindsFromInformationSchemaAndCatalogViews) {
    test::TestSqlServer server;
    auto connection = test::SqlServerConnection(server);

    EXPECT_EQ(Read(*connection, "Tables", {{"TABLE_SCHEMA", "dbo"}, {"TABLE_TYPE", "VIEW"}},
                   {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}),
              (TRows{{"dbo", "Order Totals", "VIEW"}}));
    TRows tables =
        Read(*connection, "Tables", {{"TABLE_CATALOG", server.Database()}, {"TABLE_TYPE", "TABLE"}},
             {"TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
    // Only the first and last rows are compared. The last shows that a schema and table with
    // non-ASCII letters and a blank come through intact.
    EXPECT_EQ(tables.front(), (std::vector<std::string>{"dbo", "Customers", "TABLE"}));
    EXPECT_EQ(tables.back(), (std::vector<std::string>{"Lager", "Bestände Übersicht", "TABLE"}));

    // A restriction value goes into the statement as a quoted literal, never as statement text.
    EXPECT_TRUE(Read(*connection, "Tables", {{"TABLE_NAME", "x' or '1'='1"}}, {"TABLE_NAME"}).empty());

    // Character and binary types carry a length, with -1 for their max forms, and numeric types
    // carry a precision and scale, for example int 10 and 0, or smallint 5 and 0.
    EXPECT_EQ(Read(*connection, "Columns", {{"TABLE_SCHEMA", "dbo"}, {"TABLE_NAME", "Products"}},
                   {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE"}),
              (TRows{{"ProductId", "int", "<null>", "10", "0", "0"},
                     {"Name", "nvarchar", "100", "<null>", "<null>", "0"},
                     {"Unit Price", "decimal", "<null>", "10", "2", "0"},
                     {"Stock", "smallint", "<null>", "5", "0", "0"},
                     {"Discontinued", "bit", "<null>", "<null>", "<null>", "0"},
                     {"Notes", "nvarchar", "-1", "<null>", "<null>", "1"},
                     {"Picture", "varbinary", "-1", "<null>", "<null>", "1"}}));

    // Both the primary key and the UNIQUE constraint appear as indexes with UNIQUE 1.
    EXPECT_EQ(Read(*connection, "Indexes", {{"TABLE_SCHEMA", "dbo"}, {"TABLE_NAME", "Customers"}},
                   {"INDEX_NAME", "TABLE_NAME", "UNIQUE"}),
              (TRows{{"IX_Customers_City", "Customers", "0"},
                     {"PK_Customers", "Customers", "1"},
                     {"UQ_Customers_Email", "Customers", "1"}}));
    // Only the row count is checked here: three index columns across the indexes of Orders.
    EXPECT_EQ(Read(*connection, "IndexColumns", {{"TABLE_SCHEMA", "dbo"}, {"TABLE_NAME", "Orders"}},
                   {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"})
                  .size(),
              3u);
    // INDEX_NAME alone, without table or schema, is enough to find the index's columns.
    EXPECT_EQ(Read(*connection, "IndexColumns", {{"INDEX_NAME", "IX_Orders_Customer"}},
                   {"INDEX_NAME", "COLUMN_NAME", "COLUMN_POSITION", "SORT_ORDER"}),
              (TRows{{"IX_Orders_Customer", "CustomerId", "1", "ASC"},
                     {"IX_Orders_Customer", "OrderDate", "2", "DESC"}}));
}

} // namespace
} // namespace zandolin
