// A table with computed columns arrives with SQLite generated columns where the expression
// translates, each giving the server's values, and a plain column of the copied values elsewhere;
// they stay generated through Replace, Refresh and Upsert, which never write into them. CHECK
// constraints come along only when asked for, and then only those every source row keeps.
#include "e2e/E2EInspect.h"

#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::Comparable;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

constexpr std::string_view Fixture = R"(CREATE DATABASE Computed
GO
USE Computed
CREATE LOGIN calc WITH PASSWORD = 'Calc-Pass-1', DEFAULT_DATABASE = Computed
GO
CREATE TABLE dbo.Lines (Id int NOT NULL PRIMARY KEY, Label AS UPPER(Name) + N'-' + CAST(Id AS nvarchar(10)),
  Name nvarchar(20) NULL CHECK (Name LIKE '[a-z]%'), Price decimal(10,2) NOT NULL CHECK (Price >= 0),
  Qty int NOT NULL, Total AS Price * Qty, PriceText AS CAST(Price AS varchar(10)), Changed datetime NOT NULL,
  CONSTRAINT CK_Lines_Qty CHECK (Qty > 0 AND Qty < 1000))
INSERT INTO dbo.Lines (Id, Name, Price, Qty, Changed) VALUES (1, N'pen', 19.99, 2, '2025-01-01 08:00:00'),
  (2, NULL, 0.99, 3, '2025-01-01 08:00:00'), (3, N'bad', 0.10, 7, '2025-01-01 08:00:00')
ALTER TABLE dbo.Lines WITH NOCHECK ADD CONSTRAINT CK_Lines_Name CHECK (Name <> N'bad')
GO
CREATE VIEW dbo.Many AS SELECT Id, Total, Label FROM dbo.Lines WHERE Qty >= 3
GO
)";

class ComputedColumnsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() { Server.reset(); }

    // A batch session of Lines with the [Load] keys given.
    test::TRunResult RunBatch(const std::string& loadKeys) const {
        const std::string session = Dir.File("lines.ula");
        test::WriteCrLfFile(session,
                            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                            "DestType=TableSet\nSourceSchema=dbo\nTableMaps=-1;Lines;To Be Created\n" +
                                loadKeys + test::SourceDBSection(*Server) + test::TargetDBSection(Target));
        return test::RunZandolin({"session=" + session, "logfile=" + Log});
    }
    // A table session of Lines into the existing table with the [Load] keys given.
    test::TRunResult RunTable(const std::string& loadKeys) const {
        const std::string session = Dir.File("lines.uld");
        test::WriteCrLfFile(session, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                     "SourceSchema=dbo\nSourceTable=Lines\nDestTable=Lines\n" +
                                         loadKeys + test::SourceDBSection(*Server) +
                                         test::TargetDBSection(Target));
        return test::RunZandolin({"session=" + session, "logfile=" + Log});
    }
    static void ExecOnSource(const std::string& sql) {
        auto connection = test::SqlServerConnection(*Server);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    TStrings GeneratedColumns() const {
        TStrings names;
        for (const auto& row : SqliteRows(Target, "select name from pragma_table_xinfo('Lines') "
                                                  "where hidden in (2, 3) order by cid"))
            names.push_back(row[0]);
        return names;
    }
    // Each column of every row, the generated ones as SQLite computes them, against the server's.
    void ExpectTheServersRows(std::string_view table = "Lines") const {
        EXPECT_EQ(Comparable(SqliteRows(Target, fmt::format("select * from {} order by 1", table))),
                  Comparable(test::ReadSourceTable(*Server, "dbo", table).Rows))
            << test::LogExcerpt(Log);
    }
    std::string LogText() const { return test::LogExcerpt(Log); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = Dir.File("computed.sqlite");
    std::string Log = Dir.File("run.log");
};

TEST_F(ComputedColumnsTest, TranslatedOnesAreGeneratedAndStaySoThroughReplaceRefreshAndUpsert) {
    ASSERT_EQ(RunBatch("LoadType=Replace\n").ExitCode, 0) << LogText();
    EXPECT_EQ(GeneratedColumns(), (TStrings{"Label", "Total"}));
    ExpectTheServersRows();
    ExpectTheServersRows("Many"); // a view over generated columns
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "computed column PriceText of Lines is created as a plain column "
                                        "holding the copied values: CAST or CONVERT to varchar(10)"))
        << LogText();
    EXPECT_EQ(test::SqliteTableSql(Target, "Lines").find("CHECK"), std::string::npos)
        << "no check constraint unless asked for";

    // Replace swaps in a shadow made from the table's own definition.
    ExecOnSource("UPDATE dbo.Lines SET Qty = Qty + 1 WHERE Id = 2");
    ASSERT_EQ(RunBatch("LoadType=Replace\n").ExitCode, 0) << LogText();
    EXPECT_EQ(GeneratedColumns(), (TStrings{"Label", "Total"}));
    ExpectTheServersRows();

    const std::string refresh = "LoadType=Refresh\nRefreshColumn=Changed\n";
    ASSERT_EQ(RunBatch(refresh).ExitCode, 0) << LogText();
    ExecOnSource(
        "UPDATE dbo.Lines SET Price = 2.50, Name = N'ink', Changed = '2025-01-02 08:00:00' WHERE Id = 1\n"
        "INSERT INTO dbo.Lines (Id, Name, Price, Qty, Changed) VALUES (4, N'cap', 1.25, 4, "
        "'2025-01-02 08:00:00')");
    ASSERT_EQ(RunBatch(refresh).ExitCode, 0) << LogText();
    EXPECT_EQ(GeneratedColumns(), (TStrings{"Label", "Total"}));
    ExpectTheServersRows();
    ExpectTheServersRows("Many");

    ExecOnSource("UPDATE dbo.Lines SET Qty = 9 WHERE Id = 4\n"
                 "INSERT INTO dbo.Lines (Id, Name, Price, Qty, Changed) VALUES (5, N'box', 3.00, 1, "
                 "'2025-01-03 08:00:00')");
    ASSERT_EQ(RunTable("LoadType=Upsert\nUpdateKey=Id\n").ExitCode, 0) << LogText();
    EXPECT_EQ(GeneratedColumns(), (TStrings{"Label", "Total"}));
    ExpectTheServersRows();
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "The destination table Lines computes Label, Total itself"))
        << LogText();
}

TEST_F(ComputedColumnsTest, KeepChecksKeepsTheConstraintsEveryRowKeeps) {
    ASSERT_EQ(RunBatch("LoadType=Replace\nKeepChecks=1\n").ExitCode, 0) << LogText();
    ExpectTheServersRows(); // the row that breaks the constraint added WITH NOCHECK is copied
    // A Replace and a Refresh swap in shadows made from the table's definition: the checks stay.
    ASSERT_EQ(RunBatch("LoadType=Replace\nKeepChecks=1\n").ExitCode, 0) << LogText();
    ASSERT_EQ(RunBatch("LoadType=Refresh\nRefreshColumn=Changed\nKeepChecks=1\n").ExitCode, 0) << LogText();
    const std::string sql = test::SqliteTableSql(Target, "Lines");
    EXPECT_NE(sql.find("CONSTRAINT [CK_Lines_Qty] CHECK"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("CK_Lines_Name"), std::string::npos) << sql;
    const TStrings log = test::LogLines(Log);
    for (const std::string_view line :
         {"check constraint CK_Lines_Name of Lines is not kept: it is disabled or not trusted",
          "of Lines is not kept: LIKE with a [ ] pattern"})
        EXPECT_TRUE(test::HasLineContaining(log, line)) << line << "\n" << LogText();

    // The kept constraints hold in the file; a NULL passes one, as on SQL Server.
    const struct {
        std::string_view Row;
        bool Taken;
    } rows[] = {{"10, 'a', 1, 1", true},     {"11, 'a', -1, 1", false},  {"12, 'a', 1, 0", false},
                {"13, 'a', 1, 1000", false}, {"14, 'a', 1, NULL", true}, {"15, 'bad', 1, 1", true}};
    for (const auto& row : rows) {
        const std::string insert =
            fmt::format("insert into Lines (Id, Name, Price, Qty, Changed) values ({}, '')", row.Row);
        if (row.Taken)
            EXPECT_NO_THROW(test::SqliteExec(Target, insert)) << row.Row;
        else
            EXPECT_ANY_THROW(test::SqliteExec(Target, insert)) << row.Row;
    }
}

} // namespace
} // namespace zandolin
