/*
 * Tests the SQL Server dictionary against one test server started per suite from a fixture whose
 * names need quoting. It covers listings, field types, table info, mapping to SQLite, statement
 * texts, version parsing and writing rows of a result. Each test opens its own connection in
 * SetUp, while the server and its data are shared, so tests that add rows or tables remove them
 * again.
 */
#include "base/URttiUtil.h"
#include "base/UStringList.h"
#include "db/UResultRowWriter.h"
#include "platform/uni/UUniConnection.h"
#include "plugins/mssql/UMsSqlDBDictionary.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "schema/UTableInfo.h"
#include "schema/UTableInfoMapper.h"
#include "support/TestSqlServer.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// A schema and a table whose names hold a quote, a closing bracket, blanks and non-ASCII letters;
// the table has an identity outside its two-column key, unique and non-unique indexes, literal and
// function defaults, NOT NULL columns, and foreign keys on itself and to a table of another schema.
constexpr std::string_view Fixture = R"(CREATE DATABASE DictDb
GO
USE DictDb
CREATE LOGIN dict WITH PASSWORD = 'Dict-Test-1', DEFAULT_DATABASE = DictDb
GO
CREATE SCHEMA [Kunden's ]]Ü]
GO
CREATE TABLE [Kunden's ]]Ü].[Bestell'ungen ]]x] (
    Id int IDENTITY(1,1) NOT NULL,
    Region int NOT NULL,
    [Code ü] varchar(10) NOT NULL,
    Sku varchar(20) NULL DEFAULT 'it''s',
    Name nvarchar(max) NULL DEFAULT N'abc',
    Qty int NOT NULL DEFAULT 0,
    Price decimal(10,2) NULL,
    Total decimal(18,0) NULL DEFAULT (NULL),
    Created datetime NOT NULL DEFAULT getdate(),
    Token uniqueidentifier NULL DEFAULT newid(),
    Body varbinary(max) NULL,
    Fixed nchar(3) NULL,
    CONSTRAINT PK_Bestellungen PRIMARY KEY (Region, [Code ü])
)
CREATE UNIQUE INDEX UX_Sku ON [Kunden's ]]Ü].[Bestell'ungen ]]x] (Sku)
CREATE INDEX IX_Qty_Price ON [Kunden's ]]Ü].[Bestell'ungen ]]x] (Qty, Price)
CREATE UNIQUE INDEX UX_Qty_Total ON [Kunden's ]]Ü].[Bestell'ungen ]]x] (Qty, Total)
CREATE TABLE dbo.Plain (Id int NOT NULL PRIMARY KEY, Memo varchar(max) NULL)
ALTER TABLE [Kunden's ]]Ü].[Bestell'ungen ]]x] ADD CONSTRAINT [fk 'self' ]]] FOREIGN KEY (Total, Qty)
    REFERENCES [Kunden's ]]Ü].[Bestell'ungen ]]x] (Total, Qty)
ALTER TABLE [Kunden's ]]Ü].[Bestell'ungen ]]x] ADD FOREIGN KEY (Id) REFERENCES dbo.Plain ON DELETE CASCADE
GO
CREATE VIEW [Kunden's ]]Ü].[Sicht ä] AS SELECT Id, Sku FROM [Kunden's ]]Ü].[Bestell'ungen ]]x]
GO
)";

// The names as stored, with the doubled "]]" of the fixture's brackets undone: [Kunden's ]]Ü] is
// Kunden's ]Ü.
constexpr std::string_view Schema = "Kunden's ]Ü";
constexpr std::string_view Table = "Bestell'ungen ]x";

class MsSqlDictionaryTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Both helpers are registered by unit-qualified name, so they can be created by name
        // before any test runs.
        TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
        TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
        // The server is static and created once for the suite; TearDownTestSuite deletes it after
        // the last test.
        Server = new test::TestSqlServer(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    void SetUp() override {
        Connection.SetProviderName("SQL Server");
        Connection.SetServer("127.0.0.1");
        Connection.SetPort(Server->Port());
        Connection.SetDatabase(Server->Database());
        Connection.SetUsername(Server->User());
        Connection.SetPassword(Server->Password());
        Connection.SpecificOptions().SetValue("Authentication", "auServer");
        // Connect runs here, so every test body starts with a live connection bound to the
        // dictionary.
        Connection.Connect();
        Dictionary.SetConnection(&Connection);
    }

    static test::TestSqlServer* Server;
    TUniConnection Connection;
    TMsSqlDBDictionary Dictionary;
};

test::TestSqlServer* MsSqlDictionaryTest::Server = nullptr;

TEST_F(MsSqlDictionaryTest, ListsSchemasTablesViewsAndDatabases) {
    std::unique_ptr<TStringList> schemas = Dictionary.GetSchemas();
    EXPECT_TRUE(schemas->Contains("dbo"));
    EXPECT_TRUE(schemas->Contains(Schema));
    // No schema starting with db_ is listed.
    for (const std::string& schema : *schemas)
        EXPECT_FALSE(schema.starts_with("db_")) << schema;

    EXPECT_EQ(Dictionary.GetTables(Schema)->Items(), (Strings{std::string(Table)}));
    EXPECT_EQ(Dictionary.GetViews(Schema)->Items(), (Strings{"Sicht ä"}));
    EXPECT_EQ(Dictionary.GetTables("dbo")->Items(), (Strings{"Plain"}));
    EXPECT_TRUE(Dictionary.GetDatabases()->Contains("DictDb"));
    EXPECT_EQ(Dictionary.GetDefaultSchema(), "dbo");
    EXPECT_TRUE(Dictionary.IsServerDatabase());
    // The description is built as user@host:port:database.
    EXPECT_EQ(Dictionary.GetConnectionDescription(),
              Server->User() + "@127.0.0.1:" + std::to_string(Server->Port()) + ":" + Server->Database());
}

// Unlimited lengths are spelled MAX rather than -1, and decimal keeps its precision and scale.
TEST_F(MsSqlDictionaryTest, FieldTypesSpellLengthsPrecisionsAndMax) {
    EXPECT_EQ(Dictionary.GetFieldTypes(Schema, Table)->Items(),
              (Strings{"Id=int", "Region=int", "Code ü=varchar(10)", "Sku=varchar(20)", "Name=nvarchar(MAX)",
                       "Qty=int", "Price=decimal(10,2)", "Total=decimal(18,0)", "Created=datetime",
                       "Token=uniqueidentifier", "Body=varbinary(MAX)", "Fixed=nchar(3)"}));
}

// In NotNulls, -1 marks NOT NULL and 0 marks nullable. Defaults keep the server's stored form,
// with the parentheses it adds, for example ((0)) for DEFAULT 0.
TEST_F(MsSqlDictionaryTest, TableInfoReadsKeysIndexesIdentitiesAndDefaults) {
    std::unique_ptr<TTableInfo> info = Dictionary.GetTableInfo(Schema, Table);

    EXPECT_EQ(info->SchemaName, Schema);
    EXPECT_EQ(info->TableName, Table);
    EXPECT_EQ(info->FieldNames.Count(), 12);
    EXPECT_EQ(info->FieldTypes.Values("Name"), "nvarchar(MAX)");
    EXPECT_EQ(info->NotNulls.Items(),
              (Strings{"Id=-1", "Region=-1", "Code ü=-1", "Sku=0", "Name=0", "Qty=-1", "Price=0", "Total=0",
                       "Created=-1", "Token=0", "Body=0", "Fixed=0"}));
    EXPECT_EQ(info->DefaultValues.Items(),
              (Strings{"Sku=('it''s')", "Name=(N'abc')", "Qty=((0))", "Total=(NULL)", "Created=(getdate())",
                       "Token=(newid())"}));
    // Key columns carry their positions 1 and 2, and the identity Id lies outside the key.
    EXPECT_EQ(info->PrimaryKeys.Items(), (Strings{"Region=1", "Code ü=2"}));
    EXPECT_EQ(info->Identities.Items(), (Strings{"Id=-1"}));
    // The catalog query has no ORDER BY, so only the entries themselves are compared.
    EXPECT_EQ(info->IndexFields.Count(), 3);
    EXPECT_EQ(info->IndexFields.Values("UX_Sku"), "Sku");
    EXPECT_EQ(info->IndexFields.Values("IX_Qty_Price"), "Qty,Price");
    EXPECT_EQ(info->IndexFields.Values("UX_Qty_Total"), "Qty,Total");
    EXPECT_EQ(info->IndexKinds.Count(), 3);
    EXPECT_EQ(info->IndexKinds.Values("UX_Sku"), "UNIQUE");
    EXPECT_EQ(info->IndexKinds.Values("IX_Qty_Price"), "NON_UNIQUE");
    EXPECT_EQ(info->IndexKinds.Values("UX_Qty_Total"), "UNIQUE");
    // The self reference keeps its column order Total, Qty. The unnamed key gets a server-built
    // name, so only its prefix is checked, and it carries ON DELETE CASCADE.
    ASSERT_EQ(info->ForeignKeys.size(), 2u);
    EXPECT_EQ(
        info->ForeignKeys[0],
        (TForeignKey{
            "fk 'self' ]", {"Total", "Qty"}, std::string(Schema), std::string(Table), {"Total", "Qty"}}));
    EXPECT_TRUE(info->ForeignKeys[1].Name.starts_with("FK__Bestell'u__Plain__")) << info->ForeignKeys[1].Name;
    EXPECT_EQ(info->ForeignKeys[1],
              (TForeignKey{
                  info->ForeignKeys[1].Name, {"Id"}, "dbo", "Plain", {"Id"}, TReferentialAction::Cascade}));
}

// Maps to SQLite under the new name Bestellungen with an empty schema. Types are rewritten, for
// example decimal(18,0) becomes integer and uniqueidentifier becomes varchar(255). Literal
// defaults lose their parentheses and doubled quotes ('it''s' becomes it's), and getdate() becomes
// a SQLite expression marked as one.
TEST_F(MsSqlDictionaryTest, MapperTurnsTheTableIntoASqliteDescription) {
    TTableInfoMapper mapper(&Dictionary);
    std::unique_ptr<TTableInfo> info = mapper.Map("MsSql", Schema, Table, "Sqlite", "", "Bestellungen");

    EXPECT_EQ(info->TableName, "Bestellungen");
    EXPECT_EQ(info->FieldTypes.Items(),
              (Strings{"Id=integer", "Region=integer", "Code ü=varchar(10)", "Sku=varchar(20)", "Name=ntext",
                       "Qty=integer", "Price=numeric(10,2)", "Total=integer", "Created=datetime",
                       "Token=varchar(255)", "Body=blob", "Fixed=nchar(3)"}));
    // DEFAULT (NULL) of Total is no default: a later row holds NULL there, never a made-up 0.
    EXPECT_EQ(info->DefaultValues.Items(),
              (Strings{"Sku=it's", "Name=abc", "Qty=0", "Created=(datetime('now','localtime'))"}));
    EXPECT_TRUE(info->IsDefaultExpression("Created"));
    EXPECT_FALSE(info->IsDefaultExpression("Sku"));
    // Key columns carry their key position; the identity beside the key stays out of it.
    EXPECT_EQ(info->PrimaryKeys.Items(), (Strings{"Region=1", "Code ü=2"}));
    // All three indexes survive the mapping.
    EXPECT_EQ(info->IndexKinds.Count(), 3);
    // The key on itself follows the table to its new name; the one to another schema stays behind.
    EXPECT_EQ(
        info->ForeignKeys,
        (std::vector<TForeignKey>{{"fk 'self' ]", {"Total", "Qty"}, "", "Bestellungen", {"Total", "Qty"}}}));
}

// Calls the base class's methods directly. Its field types report -1 for Memo, while its table
// info still turns that into MAX.
TEST_F(MsSqlDictionaryTest, GenericPathAndStatementTexts) {
    // The metadata path that SQL Server 2000 servers get: unlimited lengths read as MAX there too.
    std::unique_ptr<TTableInfo> info = Dictionary.TDBDictionary::GetTableInfo("dbo", "Plain");
    EXPECT_EQ(info->FieldTypes.Items(), (Strings{"Id=int", "Memo=varchar(MAX)"}));
    EXPECT_EQ(Dictionary.TDBDictionary::GetFieldTypes("dbo", "Plain")->Values("Memo"), "varchar(-1)");

    EXPECT_EQ(Dictionary.GetFieldNames(Schema, Table)->Count(), 12);
    // A missing table yields an empty list, not an error.
    EXPECT_TRUE(Dictionary.GetFieldNames("dbo", "Missing")->IsEmpty());
    EXPECT_EQ(Dictionary.GetDropTableSql("dbo", "t"), "drop table [dbo].[t]");
    // Names are quoted in brackets with each "]" doubled.
    EXPECT_EQ(Dictionary.GetSelectAllSql(Schema, Table), "select * from [Kunden's ]]Ü].[Bestell'ungen ]]x]");
    // A name can never change a catalog statement.
    EXPECT_TRUE(Dictionary.GetFieldTypes("dbo", "x' or 1=1 or 'a'='")->IsEmpty());
}

// The version counts only when a whole number stands right before the dash. In the 2008 R2 and
// 2019 texts other words come between the year and the dash, so they give 0, as do text that is
// not SQL Server and empty text.
TEST(MsSqlServerVersionTest, OnlyAWholeNumberBeforeTheDashCounts) {
    const std::pair<std::string_view, int> cases[] = {
        {"Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)", 2000},
        {"Microsoft SQL Server 2008 R2 (RTM) - 10.50.1600.1", 0},
        {"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)", 0},
        {"PostgreSQL 15", 0},
        {"", 0},
    };
    for (const auto& [text, version] : cases)
        EXPECT_EQ(TUniDBDictionary::ParseServerVersion(text), version) << text;
}

// The SQL window's new row comes back as SQL Server wrote it (OUTPUT inserted.*); a result of a
// table without a key cannot be written to, SQL Server having no rowid to find its rows by.
TEST_F(MsSqlDictionaryTest, ASqlWindowRowIsInsertedAndReturnedBySqlServersOwnWords) {
    // Plain has a key, so a writer can be built. The inserted row comes back as stored and is then
    // deleted, leaving the suite's shared table as it was.
    std::string reason;
    auto writer =
        TResultRowWriter::Create(Dictionary, "select Id, Memo from dbo.Plain", {"Id", "Memo"}, reason);
    ASSERT_TRUE(writer) << reason;
    const TResultRow written = writer->Insert({std::string("41"), std::nullopt});
    EXPECT_EQ(written, (TResultRow{std::string("41"), std::nullopt}));
    writer->Delete(written);

    // The keyless table is created and dropped inside the test. rowid is no column of it, so
    // Create fails and the reason names the column.
    Connection.ExecSQL("CREATE TABLE dbo.Keyless (a int NULL)");
    EXPECT_FALSE(
        TResultRowWriter::Create(Dictionary, "select rowid, a from dbo.Keyless", {"rowid", "a"}, reason));
    EXPECT_EQ(reason, "\"rowid\" is not a column of Keyless");
    Connection.ExecSQL("DROP TABLE dbo.Keyless");
}

} // namespace
} // namespace zandolin
