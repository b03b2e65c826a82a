// Names that quoting can get wrong (quotes, brackets, blanks, unicode, key words, 128 characters,
// a name written to end its identifier and run a statement of its own) travel through the program
// from the test SQL Server into SQLite: created under their own names, loaded, read back equal, and
// never part of a statement.
#include "e2e/E2EInspect.h"
#include "platform/uni/UUniScript.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

// Each long name is 128 characters: "Lange Tabelle Straße 顧客 " is 24 characters plus 104 x's, and
// each of the other three has a 9-character prefix plus 119 letters.
const std::string LongTable = "Lange Tabelle Straße 顧客 " + std::string(104, 'x');
const std::string LongColumn = "Spalte ß " + std::string(119, 'y');
const std::string LongSecond = "Zweite ß " + std::string(119, 'w');
const std::string LongIndex = "Index 顧客 " + std::string(119, 'z');
// The ] closes a bracket-quoted SQL Server identifier, so if the name were pasted in unescaped,
// the rest would run as a statement of its own.
const std::string Breaker = "x]; DROP TABLE y; --";

// The expected SQLite index names have their blanks dropped, as in ix"顧客"_顧客Straße built for table
// "顧客 Straße".
std::string WithoutBlanks(std::string text) {
    return ReplaceAll(text, " ", "");
}

class NamesTest : public testing::Test {
protected:
    // One server, started from names.sql, serves every test of the suite and is stopped once they
    // have all run.
    static void SetUpTestSuite() { Server = std::make_unique<test::TestSqlServer>("names.sql"); }
    static void TearDownTestSuite() { Server.reset(); }

    // Dir is a new temporary directory for each test, so the target starts as an empty file every
    // time.
    void SetUp() override {
        fs::create_directories(Folder);
        test::CreateEmptyFile(Target);
    }

    // Runs a session of the [Load] text with both logon sections; the exit code.
    int RunSession(const std::string& name, std::string_view load) {
        const std::string session = Folder + "/" + name;
        test::WriteCrLfFile(session, std::string(load) + test::SourceDBSection(*Server) +
                                         test::TargetDBSection(Target));
        const test::TRunResult run = test::RunZandolin({"session=" + session, "logfile=" + Log});
        EXPECT_EQ(run.Err, "");
        return run.ExitCode;
    }
    void ExecOnTarget(const std::string& sql) const {
        auto connection = test::SqliteConnection(Target);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    std::string LogText() const { return ::testing::PrintToString(test::LogLines(Log)); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    // Dir, Folder, Target and Log are initialised in declaration order, and each builds on the one
    // before it, so they must stay in this order. The blank in "names run" also sends a path with
    // a space through the session= and logfile= arguments.
    std::string Folder = Dir.File("names run");
    std::string Target = Folder + "/names.sqlite";
    std::string Log = Folder + "/names.log";
};

TEST_F(NamesTest, BatchCreatesEveryTableUnderItsOwnNamesAndLoadsItsRows) {
    const TStrings tables = {"顧客 Straße",        "table",   "a\"b",        "a'b", "y", "Evil", LongTable,
                             "Sicht \"顧客\" 'x'", "Klammer", "Doppel:Punkt"};
    std::string maps;
    for (const std::string& table : tables)
        maps += (maps.empty() ? "" : "|") + ("-1;" + table + ";To Be Created");
    ASSERT_EQ(RunSession("all.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                    "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\nTableMaps=" +
                                        maps + "\n"),
              0)
        << LogText();

    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        const test::TSourceTable source = test::ReadSourceTable(*Server, "dbo", table);
        EXPECT_EQ(test::SqliteColumns(Target, table), source.Columns);
        EXPECT_EQ(SqliteRows(Target, "select * from " + test::DoubleQuoteName(table) + " order by 1"),
                  source.Rows);
    }
    // The primary keys, like the table names, are key words or 128-character names.
    EXPECT_EQ(test::SqliteKey(Target, "顧客 Straße"), "key");
    EXPECT_EQ(test::SqliteKey(Target, "table"), "from");
    EXPECT_EQ(test::SqliteKey(Target, LongTable), LongColumn);
    // SQLite index names hold for the whole file, so each carries its table's name.
    EXPECT_EQ(test::SqliteIndexes(Target, "顧客 Straße"),
              (TStrings{"ix\"顧客\"_顧客Straße | 0 | Straße,order", "ux'a'b']_顧客Straße | 1 | a'b"}));
    // The index is named after Breaker itself and covers the column of that name and a"b, so the
    // hostile text appears both as an index name and as a column name.
    EXPECT_EQ(test::SqliteIndexes(Target, "Evil"),
              (TStrings{WithoutBlanks(Breaker) + "_Evil | 0 | " + Breaker + ",a\"b"}));
    // The expected name is 126 + 1 + 124 = 251 characters once blanks are removed, so the joined
    // index name is kept whole, not cut.
    EXPECT_EQ(test::SqliteIndexes(Target, LongTable),
              (TStrings{WithoutBlanks(LongIndex + "_" + LongTable) + " | 1 | " + LongSecond}));
}

TEST_F(NamesTest, FieldMapAndStatementBreakingNamesStayNames) {
    const std::string mapped = "Ziel \"顧客\" 'x' ]";
    // The target table exists before the run, so the load writes into it through DestFields
    // instead of creating it. Its columns are quoted in both the double-quote and the bracket
    // styles.
    ExecOnTarget(
        "create table " + test::DoubleQuoteName(mapped) +
        " (\"Schlüssel ]\" integer, [wähle \"s\"] text, \"from 'b'\" text, \"x]y\" text, \"group\" text)");
    ExecOnTarget("create table " + test::DoubleQuoteName(Breaker) + " (id integer, " +
                 test::DoubleQuoteName(Breaker) + " text)");
    ExecOnTarget("create table y (id integer)");
    ExecOnTarget("insert into y values (42)");

    // Columns picks source columns 1, 2, 4, 6 and 9. In that order they go to the five DestFields
    // names, so key goes to "Schlüssel ]" and 顧客 goes to group.
    EXPECT_EQ(
        RunSession("map.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                              "SourceSchema=dbo\nSourceTable=顧客 Straße\nColumns=1|2|4|6|9\n"
                              "SelectedColumnNames=key|select|a'b|x]y|顧客\nDestTable=" +
                                  mapped +
                                  "\nLoadType=0\n"
                                  "DestFields=Schlüssel ];;;|wähle \"s\";;;|from 'b';;;|x]y;;;|group;;;\n"),
        0)
        << LogText();
    // The row values are hostile too, holding quotes, brackets and statement text. They must
    // arrive unchanged as data.
    EXPECT_EQ(SqliteRows(Target, "select * from " + test::DoubleQuoteName(mapped) + " order by 1"),
              (TRows{{"1", "it's", "O'Brien", "]]", "山田"},
                     {"2", "<null>", "<null>", "<null>", "<null>"},
                     {"3", "; DROP TABLE y; --", "x'; --", "[", "顧客"}}));

    EXPECT_EQ(RunSession("breaker.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                        "SourceSchema=dbo\nSourceTable=" +
                                            Breaker + "\nDestTable=" + Breaker + "\nLoadType=0\n"),
              0)
        << LogText();
    EXPECT_EQ(SqliteRows(Target, "select * from " + test::DoubleQuoteName(Breaker) + " order by 1"),
              (TRows{{"1", Breaker}, {"2", "<null>"}}));
    // This y was filled before the run, so its single row of 42 shows that no DROP TABLE y reached
    // the target.
    EXPECT_EQ(SqliteRows(Target, "select id from y"), (TRows{{"42"}})) << "the target's y survives";
    EXPECT_EQ(test::ReadSourceTable(*Server, "dbo", "y").Rows, (TRows{{"1", "survivor"}}))
        << "the source's y survives";

    // The same rows as a SQL script, run on the target afterwards.
    const std::string script = Folder + "/breaker.sql";
    // This time the same load also writes SQL text to a file, which is checked by executing it
    // here.
    EXPECT_EQ(RunSession("script.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                       "SourceSchema=dbo\nSourceTable=" +
                                           Breaker + "\nDestTable=" + Breaker +
                                           "\nLoadType=0\nSaveToSqlFile=" + script +
                                           "\nSqlToSqlEncoding=UTF-8\n"),
              0)
        << LogText();
    auto connection = test::SqliteConnection(Target);
    connection->Connect();
    // TUniScript runs the script on a connection that is opened first, so every statement in the
    // file is executed as written.
    TUniScript run;
    run.SetConnection(connection.get());
    run.SetSQL(ReadTextFile(script));
    run.Execute();
    EXPECT_EQ(SqliteRows(Target, "select count(*) from " + test::DoubleQuoteName(Breaker)), (TRows{{"4"}}));
    EXPECT_EQ(SqliteRows(Target, "select id from y"), (TRows{{"42"}})) << "y survives the script";
}

TEST_F(NamesTest, SchemaOfQuotesAndBracketsIsReadFrom) {
    // The schema name holds a quote, a bracket, a double quote and non-ASCII letters. Its one
    // table is named with the key word order.
    ASSERT_EQ(RunSession("schema.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                       "DestType=TableSet\nSourceSchema=Schéma 'ß' ]\"\nLoadType=Replace\n"
                                       "TableMaps=-1;order;To Be Created\n"),
              0)
        << LogText();
    EXPECT_EQ(test::SqliteColumns(Target, "order"), (TStrings{"order", "table"}));
    EXPECT_EQ(test::SqliteIndexes(Target, "order"), (TStrings{"order_order | 0 | table"}))
        << "an index named like its table";
    // The bracket quoting read here is SQLite's own and separate from the program's quoting, so
    // the rows are read back independently of it.
    EXPECT_EQ(SqliteRows(Target, "select * from [order] order by 1"), (TRows{{"1", "Zoë"}, {"2", "東京"}}));
}

} // namespace
} // namespace zandolin
