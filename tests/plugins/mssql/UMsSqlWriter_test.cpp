/*
 * Runs the SQL Server writer against a fresh test server per test, built from the fixture script.
 * The script makes a People table with an identity key and one seeded row, and a Versioned table
 * with a timestamp column. Open describes the target table to the writer, WriteRow fills one
 * record by column position and writes it, and People reads the rows back as "id:name" in Id
 * order. Each test calls BeforeWork before writing and AfterWork after it.
 */
#include "engine/WriterTestSupport.h"
#include "plugins/mssql/UMsSqlWriter.h"
#include "support/TestSqlServer.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// The seeded row takes identity 1, so it can be told apart from rows the tests add.
const char* Fixture = R"(CREATE DATABASE WriterTest
GO
USE WriterTest
CREATE LOGIN writer WITH PASSWORD = 'Writer-Test-1', DEFAULT_DATABASE = WriterTest
GO
CREATE TABLE dbo.People (Id int IDENTITY(1,1) NOT NULL PRIMARY KEY, Name nvarchar(50) NULL)
INSERT INTO dbo.People (Name) VALUES (N'old')
CREATE TABLE dbo.Versioned (Id int NOT NULL, Ver timestamp NOT NULL)
)";

class MsSqlWriterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterWriterTestClasses(); }

    // A server of its own per test, so no test sees another's rows.
    void SetUp() override {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture});
        Connection = test::SqlServerConnection(*Server);
        Connection->Connect();
        Writer.SetConnection(Connection.get());
    }

    void Open(const std::string& table, const std::vector<std::pair<std::string, TFieldType>>& fields,
              const TStringList& dbTypes) {
        Struct.SetDatabaseType("SQL Server");
        Struct.Schema = "dbo";
        Struct.TableName = table;
        Struct.LoadType = "Append";
        for (const auto& [name, kind] : fields)
            Struct.AddField(name, kind);
        // The type list names every table column, including ones not written, as the identity and
        // timestamp tests rely on.
        Struct.SetDBTypes(dbTypes);
        Writer.SetTableStruct(&Struct);
    }

    void WriteRow(std::initializer_list<std::string_view> values) {
        Writer.BeginRecord();
        int index = 0;
        for (std::string_view value : values)
            Writer.SetSourceValue(index++, value, false);
        Writer.Write();
    }

    std::vector<std::string> People() {
        return test::ColumnTexts(*Connection, "select cast(Id as nvarchar(10)) + ':' + Name from dbo.People "
                                              "order by Id");
    }

    std::unique_ptr<test::TestSqlServer> Server;
    std::unique_ptr<TUniConnection> Connection;
    TDBTableStruct Struct;
    TMsSqlWriter Writer;
};

// Written identity values are kept, and the switch is off again once the work is done.
TEST_F(MsSqlWriterTest, IdentityInsertWhileTheIdentityColumnIsWritten) {
    Open("People", {{"Id", ftInteger}, {"Name", ftWideString}}, TStringList{"Id=int", "Name=nvarchar(50)"});
    Writer.BeforeWork();
    // Identity insert is on because the written fields include the identity column Id.
    EXPECT_TRUE(Writer.GetIdentityInsert());
    WriteRow({"42", "Zoë"});
    Writer.AfterWork();
    EXPECT_EQ(People(), (std::vector<std::string>{"1:old", "42:Zoë"}));
    // After AfterWork an explicit Id is refused again, which shows the switch was turned off.
    EXPECT_THROW(Connection->ExecSQL("insert into dbo.People (Id, Name) values (50, 'x')"), std::exception);
}

TEST_F(MsSqlWriterTest, ServerNumbersRowsWithoutTheIdentityColumn) {
    Open("People", {{"Name", ftWideString}}, TStringList{"Id=int", "Name=nvarchar(50)"});
    Writer.BeforeWork();
    EXPECT_FALSE(Writer.GetIdentityInsert());
    WriteRow({"new"});
    Writer.AfterWork();
    // The seeded row plus one new row, numbered by the server.
    EXPECT_EQ(People().size(), 2u);
}

TEST_F(MsSqlWriterTest, TimestampColumnIsRefused) {
    Open("Versioned", {{"Id", ftInteger}}, TStringList{"Id=int", "Ver=timestamp"});
    try {
        Writer.BeforeWork();
        FAIL() << "a table with a timestamp column was accepted";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Cannot insert an explicit value into a timestamp column.");
    }
    // A refused table leaves the writer not working.
    EXPECT_FALSE(Writer.IsWorking());
}

} // namespace
} // namespace zandolin
