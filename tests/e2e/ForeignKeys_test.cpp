// Tables created from source tables carry their foreign keys: over one column or several, on the
// table itself, with names of blanks and quotes and the actions of the source. The keys never fail a
// load (SQLite checks them only when asked), a whole copy of a consistent schema checks clean, and a
// key the copy cannot hold is left out.
#include "e2e/E2EInspect.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

// dbo is consistent; Loose.Lines holds a line whose order is missing.
constexpr std::string_view Fixture = R"(CREATE DATABASE Related
GO
USE Related
CREATE LOGIN relater WITH PASSWORD = 'Relater-Pass-1', DEFAULT_DATABASE = Related
GO
CREATE SCHEMA Archive
GO
CREATE SCHEMA Loose
GO
CREATE TABLE dbo.[Cust 'O' Mers] (Id int NOT NULL PRIMARY KEY, Region char(2) NOT NULL, Code int NOT NULL,
  Name nvarchar(20) NULL, CONSTRAINT [uq region code] UNIQUE (Region, Code))
CREATE TABLE dbo.Staff (Id int NOT NULL PRIMARY KEY, Boss int NULL CONSTRAINT [fk staff "boss"] REFERENCES dbo.Staff (Id),
  Name varchar(10) NULL)
CREATE TABLE dbo.[Order/Heads] ([Order Id] int NOT NULL PRIMARY KEY,
  [Cust Id] int NULL REFERENCES [Cust 'O' Mers] ON DELETE CASCADE, Region char(2) NULL, Code int NULL, Clerk int NULL,
  CONSTRAINT [fk "area" 'x'] FOREIGN KEY (Code, Region) REFERENCES [Cust 'O' Mers] (Code, Region)
    ON DELETE SET NULL ON UPDATE CASCADE,
  CONSTRAINT FK_Clerk FOREIGN KEY (Clerk) REFERENCES Staff)
CREATE TABLE Archive.Old (Id int NOT NULL PRIMARY KEY)
CREATE TABLE dbo.Notes (Id int NOT NULL PRIMARY KEY, [Order Id] int NULL CONSTRAINT FK_Notes_Order REFERENCES [Order/Heads],
  Archived int NULL CONSTRAINT FK_Notes_Old REFERENCES Archive.Old (Id))
INSERT INTO dbo.[Cust 'O' Mers] VALUES (1, 'FR', 10, N'Anne'), (2, 'DE', 20, N'Bernd')
INSERT INTO dbo.Staff VALUES (1, NULL, 'boss'), (2, 1, 'clerk')
INSERT INTO dbo.[Order/Heads] VALUES (100, 1, 'FR', 10, 2), (101, 2, 'DE', 20, NULL), (102, NULL, NULL, NULL, 1)
INSERT INTO Archive.Old VALUES (7)
INSERT INTO dbo.Notes VALUES (1, 100, 7), (2, NULL, NULL)
CREATE TABLE Loose.Orders (Id int NOT NULL PRIMARY KEY)
CREATE TABLE Loose.Lines (Id int NOT NULL PRIMARY KEY, OrderId int NULL REFERENCES Loose.Orders (Id))
INSERT INTO Loose.Orders VALUES (1)
INSERT INTO Loose.Lines VALUES (1, 1), (2, 99)
GO
)";

class ForeignKeysTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override { fs::create_directories(Folder); }

    int RunSession(const std::string& name, const std::string& load) const {
        const std::string session = Folder + "/" + name;
        test::WriteCrLfFile(session, load + test::SourceDBSection(*Server) + test::TargetDBSection(Target));
        return test::RunZandolin({"session=" + session, "logfile=" + Log}).ExitCode;
    }
    // Every table of the schema, each to the table of its name, created by the run.
    int RunBatch(const std::string& schema, const std::vector<std::string>& tables) const {
        std::string selected, maps;
        for (const std::string& table : tables) {
            selected += (selected.empty() ? "\"" : ",\"") + table + "\"";
            maps += (maps.empty() ? "" : "|") + ("-1;" + table + ";To Be Created");
        }
        return RunSession("batch.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                       "DestType=TableSet\nSourceSchema=" +
                                           schema + "\nLoadType=Replace\nSelectedItems=" + selected +
                                           "\nTableMaps=" + maps + "\n");
    }
    TStrings KeysOf(const std::string& table) const { return test::SqliteForeignKeys(Target, table); }
    std::string TableSql(const std::string& table) const { return test::SqliteTableSql(Target, table); }
    std::string LogText() const { return test::LogExcerpt(Log); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Folder = Dir.File("keys");
    std::string Target = Folder + "/copy.sqlite";
    std::string Log = Folder + "/copy.log";
};

// A whole schema, copied twice as a nightly run copies it: every key arrives, refers to the copies by
// the names the batch gives them, and the copy checks clean; the key to another schema is left out.
TEST_F(ForeignKeysTest, AWholeSchemaKeepsItsKeysAndChecksClean) {
    const std::vector<std::string> tables = {"Cust 'O' Mers", "Staff", "Order/Heads", "Notes"};
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(RunBatch("dbo", tables), 0) << LogText();

    EXPECT_EQ(KeysOf("Order_Heads"), (TStrings{"Cust 'O' Mers | Code | Code | CASCADE | SET NULL",
                                               "Cust 'O' Mers | Cust Id | Id | NO ACTION | CASCADE",
                                               "Cust 'O' Mers | Region | Region | CASCADE | SET NULL",
                                               "Staff | Clerk | Id | NO ACTION | NO ACTION"}));
    EXPECT_EQ(KeysOf("Staff"), (TStrings{"Staff | Boss | Id | NO ACTION | NO ACTION"}));
    EXPECT_EQ(KeysOf("Notes"), (TStrings{"Order_Heads | Order Id | Order Id | NO ACTION | NO ACTION"}));
    EXPECT_EQ(KeysOf("Cust 'O' Mers"), TStrings{});
    EXPECT_NE(TableSql("Order_Heads").find("CONSTRAINT [fk \"area\" 'x'] FOREIGN KEY ([Code],[Region])"),
              std::string::npos)
        << TableSql("Order_Heads");
    EXPECT_NE(
        TableSql("Staff").find("CONSTRAINT [fk staff \"boss\"] FOREIGN KEY ([Boss]) REFERENCES [Staff]"),
        std::string::npos)
        << TableSql("Staff");
    EXPECT_EQ(SqliteRows(Target, "pragma foreign_key_check"), TRows{});
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Order_Heads"), (TRows{{"3"}}));
}

// Rows whose parent is missing, in the source or because the parent table is not in the copy, are
// loaded all the same; the keys are declared, so SQLite can tell which rows they are.
TEST_F(ForeignKeysTest, RowsWithoutTheirParentAreLoaded) {
    ASSERT_EQ(RunBatch("Loose", {"Lines", "Orders"}), 0) << LogText();
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Lines"), (TRows{{"2"}}));
    EXPECT_EQ(SqliteRows(Target, "select \"table\", rowid, parent from pragma_foreign_key_check"),
              (TRows{{"Lines", "2", "Orders"}}));

    ASSERT_EQ(RunSession("table.uld",
                         "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                         "SourceSchema=dbo\nSourceTable=Notes\nDestTable=Notes Copy\nLoadType=Replace\n"),
              0)
        << LogText();
    EXPECT_EQ(SqliteRows(Target, "select count(*) from [Notes Copy]"), (TRows{{"2"}}));
    EXPECT_EQ(KeysOf("Notes Copy"), (TStrings{"Order_Heads | Order Id | Order Id | NO ACTION | NO ACTION"}));
}

// A server that writes catalog names in lower case, or with "?" for letters outside its code page,
// still gives every key the declared names of its columns and of the table it refers to. (Tables are
// looked up by name in the catalog views, so their own names stay within the code page here.)
TEST(ForeignKeysCatalogModes, KeysNameWhatTheSourceDeclares) {
    constexpr std::string_view fixture = R"(CREATE DATABASE Omega
GO
USE Omega
CREATE LOGIN greek WITH PASSWORD = 'Greek-Pass-1', DEFAULT_DATABASE = Omega
GO
CREATE TABLE dbo.[Über Parent] ([Ψ Id] int NOT NULL PRIMARY KEY, [Up Ψ] int NULL REFERENCES [Über Parent])
CREATE TABLE dbo.Child ([Ωx] int NULL CONSTRAINT [FK Ω] REFERENCES [Über Parent] ([Ψ Id]) ON DELETE CASCADE)
INSERT INTO dbo.[Über Parent] VALUES (1, NULL), (2, 1)
INSERT INTO dbo.Child VALUES (1), (2)
GO
)";
    for (const char* mode : {"--code-page-catalog", "--lower-case-catalog"}) {
        SCOPED_TRACE(mode);
        test::TestSqlServer server(test::FixtureText{fixture}, {mode});
        test::TTempDir dir;
        const std::string target = dir.File("greek.sqlite");
        const std::string session = dir.File("greek.ula");
        test::WriteCrLfFile(session, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                     "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n"
                                     "SelectedItems=\"Über Parent\",\"Child\"\n"
                                     "TableMaps=-1;Über Parent;To Be Created|-1;Child;To Be Created\n" +
                                         test::SourceDBSection(server) + test::TargetDBSection(target));
        const test::TRunResult run = test::RunZandolin({"session=" + session});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(test::SqliteForeignKeys(target, "Child"),
                  (TStrings{"Über Parent | Ωx | Ψ Id | NO ACTION | CASCADE"}));
        EXPECT_EQ(test::SqliteForeignKeys(target, "Über Parent"),
                  (TStrings{"Über Parent | Up Ψ | Ψ Id | NO ACTION | NO ACTION"}));
        EXPECT_EQ(SqliteRows(target, "pragma foreign_key_check"), TRows{});
    }
}

} // namespace
} // namespace zandolin
