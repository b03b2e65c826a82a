// Where two features meet, the copy is still right, through the program run as a user runs it: a
// created column's default and exact decimals or bytes, Update and Upsert and keys that hold NULL,
// Refresh and an encrypted file, the short password key and an encrypted file.
#include "e2e/E2EInspect.h"
#include "platform/uni/USqliteApi.h"
#include "platform/uni/UniTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

constexpr std::string_view Fixture = R"(CREATE DATABASE Meet
GO
USE Meet
CREATE LOGIN meeter WITH PASSWORD = 'Meet-Pass-1', DEFAULT_DATABASE = Meet
GO
CREATE TABLE dbo.Accounts (Id int NOT NULL PRIMARY KEY, Name nvarchar(20) NULL,
  Credit money NULL DEFAULT ((0)), Rate decimal(20,4) NULL DEFAULT ((1.50)),
  Huge decimal(38,10) NULL DEFAULT ((12345678901234567.0123456789)), Whole decimal(38,0) NULL DEFAULT ((-7)),
  Flags varbinary(4) NULL DEFAULT ((0x0A0B)), Unset int NULL DEFAULT (NULL), Note varchar(10) NULL DEFAULT ('0'))
INSERT INTO dbo.Accounts (Id, Name, Credit) VALUES (1, N'rich', 2000000.5)
CREATE TABLE dbo.Pairs (A int NULL, B nvarchar(10) NULL, V int NULL)
INSERT INTO dbo.Pairs VALUES (1, NULL, 10), (NULL, NULL, 20), (1, N'x', 30)
GO
)";

class CombinationsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() { Server.reset(); }

    std::string File(const std::string& name) const { return Dir.File(name); }

    test::TRunResult Run(TStrings arguments) const {
        arguments.push_back("logfile=" + Log);
        return test::RunZandolin(arguments);
    }
    // tables= of the command line into the target, with more keys.
    test::TRunResult RunTables(const std::string& tables, const std::string& loadType,
                               TStrings more = {}) const {
        TStrings arguments = test::LogonKeys(*Server, Target);
        arguments.push_back("tables=" + tables);
        arguments.push_back("load_type=" + loadType);
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Run(arguments);
    }
    // A table session of Pairs with the [Load] keys given.
    test::TRunResult RunPairs(const std::string& loadKeys) const {
        const std::string session = File("pairs.uld");
        test::WriteCrLfFile(session, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                     "SourceSchema=dbo\nSourceTable=Pairs\nDestTable=Pairs\n" +
                                         loadKeys + test::SourceDBSection(*Server) +
                                         test::TargetDBSection(Target));
        return Run({"session=" + session});
    }
    void ExecOnSource(const std::string& sql) const {
        auto connection = test::SqlServerConnection(*Server);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    std::string LogText() const { return test::LogExcerpt(Log); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = Dir.File("meet.sqlite");
    std::string Log = Dir.File("run.log");
};

// A row that a later insert gives the defaults is stored as a copied row is: exact decimals as
// numbers (their exact text only past 15 digits), bytes as a blob, DEFAULT NULL as NULL, so that
// comparisons answer as on the server.
TEST_F(CombinationsTest, CreatedDefaultsAreStoredAsCopiedValuesAre) {
    ASSERT_EQ(RunTables("Accounts", "replace").ExitCode, 0) << LogText();
    test::SqliteExec(Target, "insert into Accounts (Id, Name) values (2, 'new')");
    EXPECT_EQ(SqliteRows(Target, "select typeof(Credit), Credit, typeof(Rate), Rate, typeof(Huge), Huge, "
                                 "typeof(Whole), Whole, typeof(Flags), hex(Flags), typeof(Unset), "
                                 "typeof(Note), Note from Accounts where Id = 2"),
              (TRows{{"integer", "0", "real", "1.5", "text", "12345678901234567.0123456789", "integer", "-7",
                      "blob", "0A0B", "null", "text", "0"}}));
    EXPECT_EQ(SqliteRows(Target, "select Id from Accounts where Credit > 1000000"), (TRows{{"1"}}));
    EXPECT_EQ(SqliteRows(Target, "select Id from Accounts where Rate < 2 order by Id"),
              (TRows{{"1"}, {"2"}}));
}

// Update and Upsert find a row by a key that holds NULL: NULL in a key column finds NULL, so runs
// over the same rows neither add them again nor leave them unchanged.
TEST_F(CombinationsTest, UpdateAndUpsertFindRowsWhoseKeyHoldsNull) {
    ASSERT_EQ(RunTables("Pairs", "replace").ExitCode, 0) << LogText();
    for (int run = 0; run < 3; ++run)
        ASSERT_EQ(RunPairs("LoadType=Upsert\nUpdateKey=A,B\n").ExitCode, 0) << LogText();
    EXPECT_EQ(SqliteRows(Target, "select A, B, V from Pairs order by V"),
              (TRows{{"1", "<null>", "10"}, {"<null>", "<null>", "20"}, {"1", "x", "30"}}));

    ExecOnSource("update dbo.Pairs set V = V + 1");
    ASSERT_EQ(RunPairs("LoadType=Update\nUpdateKey=A,B\n").ExitCode, 0) << LogText();
    EXPECT_EQ(SqliteRows(Target, "select A, B, V from Pairs order by V"),
              (TRows{{"1", "<null>", "11"}, {"<null>", "<null>", "21"}, {"1", "x", "31"}}));
    ExecOnSource("update dbo.Pairs set V = V - 1");
}

// Refresh writes into an encrypted file as the other load types do, also for tables without
// foreign keys (SQLCipher's SQLite answers a pragma that finds nothing without columns).
TEST_F(CombinationsTest, RefreshWritesIntoAnEncryptedFile) {
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite";
    for (int run = 0; run < 2; ++run) {
        const test::TRunResult result = RunTables("Accounts", "Refresh", {"sqlite_password=Lite-Pass"});
        ASSERT_EQ(result.ExitCode, 0) << result.Err << LogText();
    }
    auto connection = test::SqliteConnection(Target, false);
    connection->SpecificOptions().SetValue("EncryptionKey", "Lite-Pass");
    EXPECT_EQ(test::ScalarText(*connection, "select count(*) from Accounts"), "1");
    EXPECT_EQ(test::ScalarText(*connection, "select Name from Accounts"), "rich");
}

// The short key password= serves both databases: the file it encrypts is named, with the long keys
// that avoid it, on standard error and in the log.
TEST_F(CombinationsTest, AFileEncryptedByTheSharedPasswordKeyIsSaidSo) {
    if (!SqlCipherAvailable())
        GTEST_SKIP() << "this build cannot load SQLCipher beside the system SQLite";
    TStrings arguments = test::LogonKeys(*Server, File("shared.sqlite"));
    for (std::string& argument : arguments)
        if (argument.starts_with("mssql_password="))
            argument = "password=" + Server->Password();
    arguments.push_back("tables=Pairs");
    arguments.push_back("load_type=replace");
    const test::TRunResult run = Run(arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Err << LogText();
    const std::string warning = "is encrypted with the password of password=";
    EXPECT_NE(run.Err.find(warning), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("mssql_password="), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("sqlite_password="), std::string::npos) << run.Err;
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log), warning)) << LogText();

    // With the long keys nothing is said.
    fs::remove(Log);
    const test::TRunResult plain = RunTables("Pairs", "replace");
    EXPECT_EQ(plain.ExitCode, 0) << plain.Err;
    EXPECT_EQ(plain.Err.find(warning), std::string::npos) << plain.Err;
    EXPECT_FALSE(test::HasLineContaining(test::LogLines(Log), warning)) << LogText();
}

} // namespace
} // namespace zandolin
