/*
 * Tests how a table structure is read from a SQLite file and from a SQL Server test server. The
 * structure is bound to a factory's connection and then filled from a table name (FillStruct) or
 * from a query's text (FetchFieldNamesAndTypes); after that it answers with field names, field
 * kinds, database types and whether a column holds dates. The database classes and date parsers
 * are registered by name before any structure is used. Failures, such as a missing table or a
 * structure with no factory, must reach the caller as exceptions.
 */
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "db/UDBObjectFactory.h"
#include "engine/UDBTableStruct.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UniTestSupport.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Registers both plugins and both date parsers under the names used to look them up, which is how
// GetDateParser returns a TSqliteDateFormatParser for a SQLite factory.
void RegisterClasses() {
    RegisterSqliteDBClasses();
    RegisterMsSqlDBClasses();
    TRttiUtil::RegisterClass<TSqliteDateFormatParser>("USqliteDateFormatParser");
    TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser");
}

class DBTableStructSqliteTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterClasses(); }

    void SetUp() override {
        TUniConnection* connection = Factory.GetConnection();
        connection->SetDatabase(Dir.File("target.db"));
        // Without this option the temporary file would not exist yet and connecting would fail.
        connection->SpecificOptions().SetValue("ForceCreateDatabase", "True");
        connection->Connect();
        Table.SetFactory(&Factory);
    }

    test::TTempDir Dir;
    TDBObjectFactory Factory{"Sqlite"};
    TDBTableStruct Table;
};

TEST_F(DBTableStructSqliteTest, FillStructReadsNamesKindsAndDatabaseTypes) {
    // A quote inside the table name checks that the name is quoted when the structure is read.
    Factory.GetConnection()->ExecSQL("CREATE TABLE \"Order's\" (Id INTEGER PRIMARY KEY, Name VARCHAR(20), "
                                     "Placed DATETIME, Amount NUMERIC(10,2), Photo BLOB)");
    EXPECT_EQ(Table.GetDatabaseType(), "SQLite");
    EXPECT_EQ(Table.GetDateParser().ClassName(), "TSqliteDateFormatParser");

    Table.TableName = "Order's";
    Table.FillStruct();
    const Strings columns = {"Id", "Name", "Placed", "Amount", "Photo"};
    EXPECT_EQ(Table.GetFieldNames().Items(), columns);
    // After FillStruct every column counts as selected.
    EXPECT_EQ(Table.GetSelectedColumns().Items(), columns);
    EXPECT_EQ(Table.FieldKindNames().Items(), (Strings{"Id=ftInteger", "Name=ftString", "Placed=ftDateTime",
                                                       "Amount=ftBCD", "Photo=ftBlob"}));
    EXPECT_EQ(Table.GetDBTypes().Count(), 5);
    // The lookup matches "name" to Name; the type is lowered because only its text matters here,
    // not how its case was stored.
    EXPECT_EQ(LowerCase(Table.GetDBType("name")), "varchar(20)");
    EXPECT_TRUE(Table.IsDateColumn("placed"));

    // A query's own text gives its columns; refilling forgets the former ones.
    Table.FetchFieldNamesAndTypes("select Name, Id + 1 as Next from \"Order's\"");
    EXPECT_EQ(Table.GetFieldNames().Items(), (Strings{"Name", "Next"}));
    // Placed came from the former fill only, so after refilling it is no longer known.
    EXPECT_EQ(Table.GetFieldKind("Placed"), ftUnknown);
}

TEST_F(DBTableStructSqliteTest, MissingTableReachesTheCaller) {
    Table.TableName = "missing";
    EXPECT_THROW(Table.FillStruct(), Exception);
    TDBTableStruct unbound;
    // A structure with no factory has no connection to ask, and throws.
    EXPECT_THROW(unbound.FetchFieldNamesAndTypes("select 1"), Exception);
}

TEST(DBTableStructSqlServerTest, FillStructOnTheTestServer) {
    RegisterClasses();
    test::TestSqlServer server("types.sql");
    TDBObjectFactory factory("MsSql");
    TUniConnection* connection = factory.GetConnection();
    connection->SetServer("127.0.0.1");
    connection->SetPort(server.Port());
    connection->SetUsername(server.User());
    connection->SetPassword(server.Password());
    connection->SetDatabase(server.Database());
    // Server login with user name and password, which the test server provides.
    connection->SpecificOptions().SetValue("Authentication", "auServer");
    connection->Connect();

    TDBTableStruct table;
    table.SetFactory(&factory);
    EXPECT_EQ(table.GetDatabaseType(), "SQL Server");
    table.Schema = "dbo";
    table.TableName = "TypeDatetimeoffset";
    table.FillStruct();
    EXPECT_EQ(table.GetFieldNames().Items(), (Strings{"Id", "Label", "Value"}));
    EXPECT_EQ(table.FieldKindNames().Items(),
              (Strings{"Id=ftInteger", "Label=ftString", "Value=ftTimeStampOffset"}));
    // Types are given with their lengths, such as varchar(20), keyed by field name.
    EXPECT_EQ(table.GetDBTypes().Items(), (Strings{"Id=int", "Label=varchar(20)", "Value=datetimeoffset"}));
}

} // namespace
} // namespace zandolin
