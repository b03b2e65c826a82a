// What a copy writes is what the source holds, through the program run as a user runs it: the types
// a query's columns get, decimals of every precision to the last digit, upserts that find their rows
// by the update key alone, keys in their order and every index that serves another lookup, and
// names that a run cleans found again by the next run.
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

constexpr std::string_view Fixture = R"(CREATE DATABASE Fidelity
GO
USE Fidelity
CREATE LOGIN keeper WITH PASSWORD = 'Keeper-Pass-1', DEFAULT_DATABASE = Fidelity
GO
CREATE TABLE dbo.[Order Lines] (OrderId int NOT NULL, LineNo smallint NOT NULL, Quantity smallint NOT NULL,
  Pack tinyint NULL, [Unit Price] decimal(10,2) NOT NULL, Rate numeric(6,3) NULL, Amount money NULL,
  Photo varbinary(16) NULL, Code binary(4) NULL, Shipped datetime2(7) NULL, Slot time(7) NULL,
  Stamped datetimeoffset(7) NULL, PRIMARY KEY (LineNo, OrderId))
INSERT INTO dbo.[Order Lines] VALUES
  (1, 1, 150, 3, 12.50, 1.125, 922337203685477.5807, 0x00FF10, 0xDEADBEEF, '2024-02-29 13:14:15.1234567',
   '13:14:15.1234567', '2024-02-29 13:14:15.1234567 -05:30'),
  (1, 2, 7, NULL, 99.99, NULL, -922337203685477.5808, NULL, NULL, NULL, NULL, NULL),
  (2, 1, 100, 255, 0.01, -0.5, 12.34, 0x, 0x00000000, '0001-01-01 00:00:00', '00:00:00',
   '9999-12-31 23:59:59.9999999 +14:00')
CREATE INDEX IX_Lines_Order ON dbo.[Order Lines] (OrderId)
CREATE INDEX IX_Lines_Order_Shipped ON dbo.[Order Lines] (OrderId, Shipped DESC)
CREATE TABLE dbo.Exact (Id int NOT NULL PRIMARY KEY, Big decimal(38,10) NULL, Wide decimal(19,4) NULL,
  Frac decimal(5,5) NULL, Whole decimal(38,0) NULL)
INSERT INTO dbo.Exact VALUES
  (1, 1234567890123456789012345678.0123456789, 123456789012345.1234, -0.1, 12345678901234567890123456789012345678),
  (2, 0.5, 100.0000, 0.12345, 7),
  (3, NULL, NULL, NULL, NULL),
  (4, -1234567890123456789012345678.0123456789, -0.0001, -0.99999, -1)
CREATE TABLE dbo.Customers (CustomerID nchar(5) NOT NULL, Name nvarchar(40) NULL, Region nvarchar(15) NULL)
INSERT INTO dbo.Customers VALUES (N'ALFKI', N'Alfreds', N'BE'), (N'ANATR', N'Ana', NULL), (N'BOTTM', N'Bottom', N'BC')
CREATE TABLE dbo.Tagged (k nvarchar(10) NOT NULL PRIMARY KEY, id int IDENTITY(1,1) NOT NULL, Note varchar(20) NULL)
INSERT INTO dbo.Tagged (k, Note) VALUES (N'b', 'x'), (N'a', 'y')
CREATE TABLE dbo.Keyed (id int IDENTITY(1,1) NOT NULL, g int NOT NULL, v varchar(10) NULL, PRIMARY KEY (g, id))
INSERT INTO dbo.Keyed (g, v) VALUES (5, 'five'), (6, 'six')
CREATE TABLE dbo.[a/b] (Id int NOT NULL PRIMARY KEY, v varchar(10) NULL)
INSERT INTO dbo.[a/b] VALUES (1, 'one'), (2, 'two')
CREATE TABLE dbo.Dotted (n int NOT NULL, d date NULL, [x.d] varchar(5) NULL, [a b] int NULL, a_b varchar(3) NULL)
INSERT INTO dbo.Dotted VALUES (1, '2024-01-02', '', 10, 'ten'), (2, NULL, 'abc', 20, 'two')
GO
)";

// Rows of dbo.Exact as SQLite gives them back: every digit of the source; values that fit a number
// are numbers (a whole one an integer), the others their exact text.
const TRows ExactRows = {{"1", "1234567890123456789012345678.0123456789", "123456789012345.1234", "-0.1",
                          "12345678901234567890123456789012345678"},
                         {"2", "0.5", "100", "0.12345", "7"},
                         {"3", "<null>", "<null>", "<null>", "<null>"},
                         {"4", "-1234567890123456789012345678.0123456789", "-0.0001", "-0.99999", "-1"}};

class CopyFidelityTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{Fixture});
    }
    static void TearDownTestSuite() { Server.reset(); }

    void SetUp() override {
        fs::create_directories(Folder);
        test::CreateEmptyFile(Target);
    }

    // Runs a session of the [Load] text with both logon sections.
    test::TRunResult RunSession(const std::string& name, std::string_view load) const {
        const std::string session = Folder + "/" + name;
        test::WriteCrLfFile(session, std::string(load) + test::SourceDBSection(*Server) +
                                         test::TargetDBSection(Target));
        return test::RunZandolin({"session=" + session, "logfile=" + Log});
    }
    int RunTable(const std::string& source, const std::string& dest,
                 std::string_view more = "LoadType=Replace\n") {
        return RunSession("table.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                       "SourceSchema=dbo\nSourceTable=" +
                                           source + "\nDestTable=" + dest + "\n" + std::string(more))
            .ExitCode;
    }
    int RunQuery(const std::string& sql, const std::string& dest) {
        return RunSession("query.ulq",
                          "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nSql=" + sql +
                              "\nDestTable=" + dest + "\nLoadType=Replace\n")
            .ExitCode;
    }
    TStrings Types(const std::string& table) const {
        TStrings types;
        for (const TStrings& row : SqliteRows(Target, "select lower(type) from pragma_table_info(" +
                                                          test::StringLiteral(table) + ") order by cid"))
            types.push_back(row[0]);
        return types;
    }
    std::string TableSql(const std::string& table) const { return test::SqliteTableSql(Target, table); }
    void ExecOnSource(const std::string& sql) const {
        auto connection = test::SqlServerConnection(*Server);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    std::string LogText() const { return test::LogExcerpt(Log); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Folder = Dir.File("fidelity");
    std::string Target = Folder + "/copy.sqlite";
    std::string Log = Folder + "/copy.log";
};

// A query's columns get the types that a table made from a source table with those columns gets:
// numbers stay numbers (compared as numbers), bytes stay bytes, times are declared as times.
TEST_F(CopyFidelityTest, QueryColumnsGetTheTypesOfTableColumns) {
    ASSERT_EQ(RunTable("Order Lines", "lines_t"), 0) << LogText();
    ASSERT_EQ(
        RunQuery("select l.OrderId, l.LineNo, l.Quantity, l.Pack, l.[Unit Price], l.Rate, l.Amount, l.Photo, "
                 "l.Code, l.Shipped, l.Slot, l.Stamped from dbo.[Order Lines] l",
                 "lines_q"),
        0)
        << LogText();

    const TStrings expected = {
        "integer",  "integer", "integer",  "integer", "numeric(10,2)", "numeric(6,3)", "decimal blob(19,4)",
        "blob(16)", "blob",    "datetime", "time",    "datetimeoffset"};
    EXPECT_EQ(Types("lines_t"), expected);
    EXPECT_EQ(Types("lines_q"), expected);
    for (const std::string table : {"lines_t", "lines_q"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(SqliteRows(Target, "select count(*) from " + table + " where Quantity > 100"),
                  (TRows{{"1"}}));
        EXPECT_EQ(SqliteRows(Target, "select typeof(Photo), hex(Photo), typeof(Code), hex(Code) from " +
                                         table + " where OrderId = 1 and LineNo = 1"),
                  (TRows{{"blob", "00FF10", "blob", "DEADBEEF"}}));
        EXPECT_EQ(
            SqliteRows(Target,
                       "select Amount, Shipped, Slot, Stamped from " + table + " order by OrderId, LineNo"),
            (TRows{{"922337203685477.5807", "2024-02-29 13:14:15.1234567", "13:14:15.1234567",
                    "2024-02-29 13:14:15.1234567 -05:30"},
                   {"-922337203685477.5808", "<null>", "<null>", "<null>"},
                   {"12.34", "0001-01-01 00:00:00.0", "00:00:00.0", "9999-12-31 23:59:59.9999999 +14:00"}}));
    }
}

// Decimals keep every digit whichever way they travel, also negative ones that are all fraction.
TEST_F(CopyFidelityTest, DecimalsReadBackExactly) {
    ASSERT_EQ(RunTable("Exact", "exact_t"), 0) << LogText();
    ASSERT_EQ(RunQuery("select * from dbo.Exact", "exact_q"), 0) << LogText();
    EXPECT_EQ(Types("exact_t"), (TStrings{"integer", "decimal blob(38,10)", "decimal blob(19,4)",
                                          "numeric(5,5)", "decimal blob(38,0)"}));
    for (const std::string table : {"exact_t", "exact_q"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(SqliteRows(Target, "select * from " + table + " order by Id"), ExactRows);
        // Values that fit are numbers, so they compare as numbers.
        EXPECT_EQ(SqliteRows(Target, "select Id from " + table + " where Wide > 50 order by Id"),
                  (TRows{{"1"}, {"2"}}));
    }
}

// Upsert finds its rows by the update key whatever indexes the table has; a key of several columns
// works for Update and Upsert; a key column that is not written is refused by its name.
TEST_F(CopyFidelityTest, UpsertAndUpdateFindRowsByTheirKeyColumns) {
    ASSERT_EQ(RunTable("Customers", "customers"), 0) << LogText();
    ExecOnSource("update dbo.Customers set Name = N'Ana Trujillo' where CustomerID = N'ANATR'");
    ExecOnSource("insert into dbo.Customers values (N'BLONP', N'Blondel', N'FR')");
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(RunTable("Customers", "customers", "LoadType=Upsert\nUpdateKey=CustomerID\n"), 0)
            << LogText();
    EXPECT_EQ(SqliteRows(Target, "select * from customers order by CustomerID"),
              (TRows{{"ALFKI", "Alfreds", "BE"},
                     {"ANATR", "Ana Trujillo", "<null>"},
                     {"BLONP", "Blondel", "FR"},
                     {"BOTTM", "Bottom", "BC"}}));

    ASSERT_EQ(RunTable("Order Lines", "lines"), 0) << LogText();
    ExecOnSource("update dbo.[Order Lines] set Quantity = 8 where OrderId = 1 and LineNo = 2");
    ASSERT_EQ(RunTable("Order Lines", "lines", "LoadType=Update\nUpdateKey=OrderId,LineNo\n"), 0)
        << LogText();
    ASSERT_EQ(RunTable("Order Lines", "lines", "LoadType=Upsert\nUpdateKey=LineNo, OrderId\n"), 0)
        << LogText();
    EXPECT_EQ(SqliteRows(Target, "select OrderId, LineNo, Quantity from lines order by OrderId, LineNo"),
              (TRows{{"1", "1", "150"}, {"1", "2", "8"}, {"2", "1", "100"}}));
    ExecOnSource("update dbo.[Order Lines] set Quantity = 7 where OrderId = 1 and LineNo = 2");

    const test::TRunResult refused = RunSession(
        "nokey.uld",
        "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=dbo\n"
        "SourceTable=Customers\nDestTable=customers\nLoadType=Upsert\nUpdateKey=CustomerID,Town\n");
    EXPECT_NE(refused.ExitCode, 0);
    EXPECT_NE(LogText().find("The update key Town is not among the columns written"), std::string::npos)
        << LogText();
    EXPECT_EQ(SqliteRows(Target, "select count(*) from customers"), (TRows{{"4"}}));
}

// The source's key stays the key, in its own column order; every other index is made, descending
// columns included; an identity that is not the whole key is a plain integer column.
TEST_F(CopyFidelityTest, KeysAndIndexesAreTheSourcesOwn) {
    ASSERT_EQ(RunTable("Order Lines", "lines"), 0) << LogText();
    EXPECT_EQ(test::SqliteKey(Target, "lines"), "LineNo,OrderId");
    EXPECT_EQ(test::SqliteIndexes(Target, "lines"),
              (TStrings{"IX_Lines_Order_Shipped_lines | 0 | OrderId,Shipped",
                        "IX_Lines_Order_lines | 0 | OrderId"}));
    EXPECT_EQ(SqliteRows(Target, "select \"desc\" from pragma_index_xinfo('IX_Lines_Order_Shipped_lines') "
                                 "where key order by seqno"),
              (TRows{{"0"}, {"1"}}));

    ASSERT_EQ(RunTable("Tagged", "tagged"), 0) << LogText();
    EXPECT_EQ(test::SqliteKey(Target, "tagged"), "k");
    EXPECT_EQ(TableSql("tagged").find("AUTOINCREMENT"), std::string::npos) << TableSql("tagged");
    EXPECT_NE(LogText().find("identity column id of tagged is not the table's key"), std::string::npos)
        << LogText();
    EXPECT_EQ(SqliteRows(Target, "select * from tagged order by k"),
              (TRows{{"a", "2", "y"}, {"b", "1", "x"}}));

    ASSERT_EQ(RunTable("Keyed", "keyed"), 0) << LogText();
    EXPECT_EQ(test::SqliteKey(Target, "keyed"), "g,id");
    EXPECT_EQ(SqliteRows(Target, "select * from keyed order by g"),
              (TRows{{"1", "5", "five"}, {"2", "6", "six"}}));
}

// NOT NULL of the source stays on key columns only, unless the session asks to keep it.
TEST_F(CopyFidelityTest, KeepNotNullCarriesTheSourcesFlags) {
    const std::string notNulls = "select group_concat(\"notnull\", '') from pragma_table_info('{}')";
    ASSERT_EQ(RunTable("Order Lines", "plain"), 0) << LogText();
    ASSERT_EQ(RunTable("Order Lines", "kept", "LoadType=Replace\nKeepNotNull=1\n"), 0) << LogText();
    ASSERT_EQ(RunSession("kept.ula",
                         "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                         "DestType=TableSet\nSourceSchema=dbo\nSelectedItems=Customers\n"
                         "LoadType=Replace\nKeepNotNull=1\nTableMaps=-1;Customers;To Be Created\n")
                  .ExitCode,
              0)
        << LogText();
    // OrderId, LineNo (the key), Quantity and Unit Price are NOT NULL in the source.
    EXPECT_EQ(SqliteRows(Target, fmt::format(fmt::runtime(notNulls), "plain")), (TRows{{"110000000000"}}));
    EXPECT_EQ(SqliteRows(Target, fmt::format(fmt::runtime(notNulls), "kept")), (TRows{{"111010000000"}}));
    EXPECT_EQ(SqliteRows(Target, fmt::format(fmt::runtime(notNulls), "Customers")), (TRows{{"100"}}));
}

// A table name the user gave is kept, as a table session keeps it; names the run makes up or cleans
// (a batch's a/b, query columns with dots or blanks) are found again by the next run, and columns
// whose names clean to the same text keep their own column, type and values. A table an earlier
// version created under the cleaned name of the given one is found too.
TEST_F(CopyFidelityTest, GivenNamesAreKeptAndCleanedNamesAreFoundAgainByTheNextRun) {
    test::SqliteExec(Target, "create table Older_Lines (OrderId integer, Unit_Price numeric)");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(RunQuery("select OrderId, [Unit Price] from dbo.[Order Lines]", "Order Lines"), 0)
            << LogText();
        ASSERT_EQ(RunQuery("select n, [d], [x.d], [a b], a_b from dbo.Dotted", "dotted"), 0) << LogText();
        ASSERT_EQ(RunQuery("select OrderId, [Unit Price] from dbo.[Order Lines]", "Older Lines"), 0)
            << LogText();
        ASSERT_EQ(RunSession("batch.ula",
                             "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                             "DestType=TableSet\nSourceSchema=dbo\nSelectedItems=a/b\nLoadType=Replace\n"
                             "TableMaps=-1;a/b;To Be Created\n")
                      .ExitCode,
                  0)
            << LogText();
    }
    EXPECT_EQ(SqliteRows(Target, "select count(*) from \"Order Lines\""), (TRows{{"3"}}));
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Older_Lines"), (TRows{{"3"}}));
    EXPECT_EQ(
        SqliteRows(Target, "select count(*) from sqlite_master where name in ('Order_Lines', 'Older Lines')"),
        (TRows{{"0"}}));
    EXPECT_EQ(test::SqliteColumns(Target, "dotted"), (TStrings{"n", "d", "x_d", "a_b_2", "a_b"}));
    EXPECT_EQ(Types("dotted"), (TStrings{"integer", "date", "varchar(5)", "integer", "varchar(3)"}));
    EXPECT_EQ(SqliteRows(Target, "select * from dotted order by n"),
              (TRows{{"1", "2024-01-02", "", "10", "ten"}, {"2", "<null>", "abc", "20", "two"}}));
    EXPECT_EQ(SqliteRows(Target, "select * from a_b order by Id"), (TRows{{"1", "one"}, {"2", "two"}}));
}

// A server that writes catalog names in its code page ("?mega" for "Ωmega") still gives the table
// its key and its indexes on the right columns.
TEST(CopyFidelityCodePage, MangledCatalogNamesNeverNameAnotherColumn) {
    constexpr std::string_view fixture = R"(CREATE DATABASE Omega
GO
USE Omega
CREATE LOGIN greek WITH PASSWORD = 'Greek-Pass-1', DEFAULT_DATABASE = Omega
GO
CREATE TABLE dbo.Greek ([Ωmega] int NOT NULL PRIMARY KEY, [Ψi] varchar(10) NULL, [Ωx] int NULL)
CREATE INDEX IX_Psi ON dbo.Greek ([Ψi])
CREATE INDEX IX_Ox ON dbo.Greek ([Ωx] DESC)
INSERT INTO dbo.Greek VALUES (1, 'one', 10), (2, 'two', 20)
CREATE TABLE dbo.[Ωπ] (k int NOT NULL PRIMARY KEY, v int NULL)
CREATE INDEX IX_V ON dbo.[Ωπ] (v)
INSERT INTO dbo.[Ωπ] VALUES (1, 2)
GO
)";
    test::TestSqlServer server(test::FixtureText{fixture}, {"--code-page-catalog"});
    test::TTempDir dir;
    const std::string target = dir.File("greek.sqlite");
    const std::string session = dir.File("greek.uld");
    test::WriteCrLfFile(session, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                 "SourceSchema=dbo\nSourceTable=Greek\nDestTable=Greek\nLoadType=Replace\n" +
                                     test::SourceDBSection(server) + test::TargetDBSection(target));
    const test::TRunResult run = test::RunZandolin({"session=" + session});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(test::SqliteKey(target, "Greek"), "Ωmega");
    EXPECT_EQ(test::SqliteIndexes(target, "Greek"),
              (TStrings{"IX_Ox_Greek | 0 | Ωx", "IX_Psi_Greek | 0 | Ψi"}));
    EXPECT_EQ(SqliteRows(target, "select * from Greek order by 1"),
              (TRows{{"1", "one", "10"}, {"2", "two", "20"}}));

    // A table whose own name the catalog views can only write as "??" keeps its key and index too.
    test::WriteCrLfFile(session, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                 "SourceSchema=dbo\nSourceTable=Ωπ\nDestTable=Ωπ\nLoadType=Replace\n" +
                                     test::SourceDBSection(server) + test::TargetDBSection(target));
    const test::TRunResult second = test::RunZandolin({"session=" + session});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    EXPECT_EQ(test::SqliteKey(target, "Ωπ"), "k");
    EXPECT_EQ(test::SqliteIndexes(target, "Ωπ"), (TStrings{"IX_V_Ωπ | 0 | v"}));
}

// How real, datetimeoffset and rowversion values are stored, as docs/copy-fidelity.md shows them: real
// as the shortest decimal of its float, datetimeoffset as its text (which sorts by local time, while
// julianday() sorts by the instant), rowversion as hex text.
TEST(CopyFidelityStoredForms, RealDatetimeoffsetAndRowversionAreStoredAsDocumented) {
    constexpr std::string_view fixture = R"(CREATE DATABASE Forms
GO
USE Forms
CREATE LOGIN former WITH PASSWORD = 'Former-Pass-1', DEFAULT_DATABASE = Forms
GO
CREATE TABLE dbo.Readings (Id int NOT NULL PRIMARY KEY, Ratio real NULL, At datetimeoffset(7) NULL, rv rowversion)
INSERT INTO dbo.Readings (Id, Ratio, At) VALUES (1, 0.1, '2024-02-29 13:14:15.1234567 -05:30'),
  (2, 2.5, '2024-02-29 14:00:00.0000000 +00:00')
GO
)";
    test::TestSqlServer server(test::FixtureText{fixture});
    test::TTempDir dir;
    const std::string target = dir.File("forms.sqlite");
    const std::string session = dir.File("readings.uld");
    test::WriteCrLfFile(session,
                        "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                        "SourceSchema=dbo\nSourceTable=Readings\nDestTable=Readings\nLoadType=Replace\n" +
                            test::SourceDBSection(server) + test::TargetDBSection(target));
    const test::TRunResult run = test::RunZandolin({"session=" + session});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(SqliteRows(target, "select Ratio, typeof(Ratio), At from Readings order by Id"),
              (TRows{{"0.1", "real", "2024-02-29 13:14:15.1234567 -05:30"},
                     {"2.5", "real", "2024-02-29 14:00:00.0 +00:00"}}));
    EXPECT_EQ(SqliteRows(target, "select group_concat(Id) from (select Id from Readings order by At)"),
              (TRows{{"1,2"}}))
        << "the text sorts by local time";
    EXPECT_EQ(
        SqliteRows(target, "select group_concat(Id) from (select Id from Readings order by julianday(At))"),
        (TRows{{"2,1"}}))
        << "julianday() sorts by the instant";
    EXPECT_EQ(SqliteRows(target, "select datetime(At) from Readings where Id = 1"),
              (TRows{{"2024-02-29 18:44:15"}}));
    EXPECT_EQ(SqliteRows(target,
                         "select typeof(rv), length(rv), rv not glob '*[^0-9A-F]*', "
                         "(select a.rv < b.rv from Readings a, Readings b where a.Id = 1 and b.Id = 2) "
                         "from Readings where Id = 1"),
              (TRows{{"text", "16", "1", "1"}}))
        << "16 upper-case hex digits, which sort as the counter";
}

} // namespace
} // namespace zandolin
