#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "db/UDBObjectFactory.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/mssql/UMsSqlDBDictionary.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "plugins/sqlite/USqliteTableCreator.h"
#include "schema/TableCreatorTestSupport.h"
#include "schema/UCreateDestTableCommand.h"
#include "support/TestSqlServer.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// Source tables of every shape a destination table is created from: an identity key with literal and
// function defaults and indexes, a two-column key, a bigint identity, and an identity column beside
// a key of its own.
constexpr std::string_view Fixture = R"(CREATE DATABASE CreateDb
GO
USE CreateDb
CREATE LOGIN creator WITH PASSWORD = 'Create-Test-1', DEFAULT_DATABASE = CreateDb
GO
CREATE TABLE dbo.Orders (
    Id int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Name nvarchar(50) NOT NULL DEFAULT N'it''s',
    Qty int NOT NULL DEFAULT ((0)),
    Price decimal(10,2) NULL DEFAULT ((1.5)),
    Created datetime NOT NULL DEFAULT (getdate()),
    Utc datetime NULL DEFAULT (getutcdate()),
    Token uniqueidentifier NULL DEFAULT (newid()),
    Body varbinary(max) NULL
)
CREATE UNIQUE INDEX UX_Name ON dbo.Orders (Name)
CREATE INDEX IX_Qty_Price ON dbo.Orders (Qty, Price)
CREATE TABLE dbo.Lines (
    OrderId int NOT NULL,
    Line int NOT NULL,
    Note varchar(20) NULL,
    CONSTRAINT PK_Lines PRIMARY KEY (OrderId, Line)
)
CREATE INDEX IX_Line ON dbo.Lines (Line)
CREATE TABLE dbo.Big (Id bigint IDENTITY(1,1) NOT NULL PRIMARY KEY, N int NULL)
CREATE TABLE dbo.Codes (
    Code varchar(10) NOT NULL PRIMARY KEY,
    Id int IDENTITY(1,1) NOT NULL,
    Label varchar(20) NULL
)
GO
)";

class CreateDestTableCommandTest : public testing::Test {
protected:
    // Class registration and the server start happen once; the static Server pointer is shared by
    // every test and deleted in TearDownTestSuite.
    static void SetUpTestSuite() {
        RegisterSqliteDBClasses();
        RegisterMsSqlDBClasses();
        TRttiUtil::RegisterClass<TSqliteTableCreator>("USqliteTableCreator");
        Server = new test::TestSqlServer(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    // dest.db does not exist yet in the fresh temporary directory, so ForceCreateDatabase is set
    // before Connect.
    void SetUp() override {
        Source = test::SqlServerConnection(*Server);
        Source->Connect();
        SourceDictionary.SetConnection(Source.get());
        Dest.GetConnection()->SetDatabase(Dir.File("dest.db"));
        Dest.GetConnection()->SpecificOptions().SetValue("ForceCreateDatabase", "True");
        Dest.GetConnection()->Connect();
    }

    // The source is always schema dbo on SQL Server, and the destination is SQLite with an empty
    // schema; the result is the name the table was created under.
    std::string CreateFrom(std::string_view sourceTable, std::string_view destTable) {
        return Command.CreateFromSourceTable("SQL Server", "dbo", sourceTable, "SQLite", "", destTable);
    }
    TUniConnection& Target() { return *Dest.GetConnection(); }
    std::string Scalar(const std::string& sql) { return test::ScalarText(Target(), sql); }

    static test::TestSqlServer* Server;
    test::TTempDir Dir;
    std::unique_ptr<TUniConnection> Source;
    TMsSqlDBDictionary SourceDictionary;
    TDBObjectFactory Dest{"Sqlite"};
    // Dest and SourceDictionary are declared above Command, so both are constructed before Command
    // takes them.
    TCreateDestTableCommand Command{Dest, &SourceDictionary};
};

test::TestSqlServer* CreateDestTableCommandTest::Server = nullptr;

TEST_F(CreateDestTableCommandTest, IdentityDefaultsAndIndexesOfASourceTable) {
    EXPECT_EQ(CreateFrom("Orders", "Orders"), "Orders");
    // Identity int becomes the INTEGER key (pk 1) and decimal(10,2) becomes numeric(10,2).
    // N'it''s' keeps its doubled quote, getdate() becomes datetime('now','localtime') and
    // getutcdate() becomes CURRENT_TIMESTAMP. Token is uniqueidentifier and ends up as
    // varchar(255) with no default.
    EXPECT_EQ(test::TableColumns(Target(), "Orders"),
              (Strings{"Id | INTEGER | 1 | <null> | 1", "Name | nvarchar(50) | 1 | 'it''s' | 0",
                       "Qty | INTEGER | 0 | '0' | 0", "Price | numeric(10,2) | 0 | '1.5' | 0",
                       "Created | datetime | 0 | datetime('now','localtime') | 0",
                       "Utc | datetime | 0 | CURRENT_TIMESTAMP | 0", "Token | varchar(255) | 0 | <null> | 0",
                       "Body | BLOB | 0 | <null> | 0"}));
    // Indexes wait until the rows are in.
    EXPECT_TRUE(test::TableIndexes(Target(), "Orders").empty());
    Command.CreateIndexes();
    // Index names get the table name appended, and UX_Name keeps its uniqueness (1).
    EXPECT_EQ(test::TableIndexes(Target(), "Orders"),
              (Strings{"IX_Qty_Price_Orders | 0 | Qty,Price", "UX_Name_Orders | 1 | Name"}));

    // Only Body is given, so every default must work as SQL: Id 1, Name it's, Qty stored as an
    // integer, Price 1.5, and Created matching a date pattern (1).
    Target().ExecSQL("insert into Orders (Body) values (x'00')");
    EXPECT_EQ(Scalar("select Id || ' ' || Name || ' ' || typeof(Qty) || ' ' || Price || ' ' || "
                     "(Created glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] *') from Orders"),
              "1 it's integer 1.5 1");
}

TEST_F(CreateDestTableCommandTest, KeysOfEveryShape) {
    struct TCase {
        std::string_view Table;
        Strings Columns, Indexes;
    };
    // In Lines the two key columns report pk 1 and 2, the order of the composite key. Big's bigint
    // identity becomes an INTEGER key.
    const TCase cases[] = {
        {"Lines",
         {"OrderId | INTEGER | 1 | <null> | 1", "Line | INTEGER | 1 | <null> | 2",
          "Note | varchar(20) | 0 | <null> | 0"},
         {"IX_Line_Lines | 0 | Line"}}, // an index on a key column serves lookups by that column
        {"Big", {"Id | INTEGER | 1 | <null> | 1", "N | INTEGER | 0 | <null> | 0"}, {}},
        // The source key stays the key; the identity beside it is a plain integer column.
        {"Codes",
         {"Code | varchar(10) | 1 | <null> | 1", "Id | INTEGER | 0 | <null> | 0",
          "Label | varchar(20) | 0 | <null> | 0"},
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        EXPECT_EQ(CreateFrom(c.Table, c.Table), c.Table);
        Command.CreateIndexes();
        EXPECT_EQ(test::TableColumns(Target(), c.Table), c.Columns);
        EXPECT_EQ(test::TableIndexes(Target(), c.Table), c.Indexes);
    }

    // Codes.Id is a plain nullable integer, so 7 is kept and a missing value stays NULL, shown as
    // '-', giving a7,b-. A repeated Code then fails on the kept primary key.
    Target().ExecSQL("insert into Codes (Code, Id) values ('a', 7)");
    Target().ExecSQL("insert into Codes (Code) values ('b')");
    EXPECT_EQ(Scalar("select group_concat(Code || ifnull(Id, '-'), ',') from Codes"), "a7,b-");
    EXPECT_THROW(Target().ExecSQL("insert into Codes (Code) values ('a')"), Exception);
}

// Runs without the test server; the command gets only the destination and no source dictionary,
// which is why creating from a source table throws at the end.
TEST(CreateDestTableFromColumnsTest,
     TheGivenNameIsKeptColumnNamesAreCleanedAndUntypedColumnsGetTheDefaultType) {
    RegisterSqliteDBClasses();
    TRttiUtil::RegisterClass<TSqliteTableCreator>("USqliteTableCreator");
    test::TTempDir dir;
    TDBObjectFactory dest("Sqlite");
    dest.GetConnection()->SetDatabase(dir.File("dest.db"));
    dest.GetConnection()->SpecificOptions().SetValue("ForceCreateDatabase", "True");
    dest.GetConnection()->Connect();
    TCreateDestTableCommand command(dest);

    // A dotted name becomes orders_id, and a run of spaces and symbols becomes one underscore
    // (Unit_Price_). The untyped note gets NVARCHAR(255).
    const TStringList columns{"orders.id=INTEGER", "Unit Price ($)=NUMERIC", "note"};
    // Only the outer spaces are trimmed; inside the table name, spaces and parentheses stay,
    // unlike in column names.
    EXPECT_EQ(command.CreateFromColumns("", " Order Details (2019) ", columns), "Order Details (2019)");
    EXPECT_EQ(command.CreateFromColumns("", "[odd] \"name\"", {"a"}), "odd_name")
        << "what the statements quote names with is cleaned";
    EXPECT_EQ(test::TableColumns(*dest.GetConnection(), "Order Details (2019)"),
              (Strings{"orders_id | INTEGER | 0 | <null> | 0", "Unit_Price_ | NUMERIC | 0 | <null> | 0",
                       "note | NVARCHAR(255) | 0 | <null> | 0"}));

    EXPECT_THROW(command.CreateFromSourceTable("SQL Server", "dbo", "t", "SQLite", "", "t"), Exception);
}

} // namespace
} // namespace zandolin
