// What a run tells its user when it has done something other than copy every row: the rows an
// update changed and the ones that found nothing to change, the statement of a SQL file that failed,
// the rows a script's query returned, and how the sessions of a workspace went.
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::HasLine;
using test::HasLineContaining;
using test::LogLines;
using test::RunZandolin;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

class RunReportsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server =
            std::make_unique<test::TestSqlServer>(std::string(ZANDOLIN_SOURCE_DIR) + "/tests/e2e/shop.sql");
    }
    static void TearDownTestSuite() { Server.reset(); }

    std::string File(const std::string& name) const { return Dir.File(name); }

    std::string Session(const std::string& name, std::string_view load) const {
        const std::string path = File(name);
        test::WriteCrLfFile(path, std::string(load) + test::SourceDBSection(*Server) +
                                      test::TargetDBSection(Target));
        return path;
    }

    void Exec(const std::string& sql) const { test::SqliteExec(Target, sql); }

    test::TRunResult Run(TStrings arguments) const {
        fs::remove(Log);
        arguments.push_back("logfile=" + Log);
        return RunZandolin(arguments);
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = File("shop.sqlite");
    std::string Log = File("run.log");
};

// Customers 1 to 3 of the source against a table that holds 1, 2 and 7: an Update changes two rows and
// finds nothing for the third, which still counts as a converted record; an Upsert inserts it.
TEST_F(RunReportsTest, UpdateAndUpsertSayWhatTheyChanged) {
    struct TCase {
        std::string LoadType;
        std::string Changes;
        TRows Ids;
    };
    const std::vector<TCase> cases = {
        {"Update",
         "Rows updated: 2, inserted: 0, deleted: 0. 1 rows of the source found no row with their key to "
         "update: "
         "they were not written (Upsert inserts them).",
         {{"1"}, {"2"}, {"7"}}},
        {"Upsert", "Rows updated: 2, inserted: 1, deleted: 0.", {{"1"}, {"2"}, {"3"}, {"7"}}},
        {"Append", "", {{"1"}, {"1"}, {"2"}, {"2"}, {"3"}, {"7"}}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.LoadType);
        fs::remove(Target);
        Exec("create table people (CustomerId integer, Name text, City text);"
             "insert into people values (1, 'old', null), (2, 'old', null), (7, 'kept', null)");
        const std::string session =
            Session("people.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                  "SourceSchema=dbo\nSourceTable=Customers\nDestTable=people\nLoadType=" +
                                      test.LoadType + "\nUpdateKey=CustomerId\n");
        ASSERT_EQ(Run({"session=" + session}).ExitCode, 0) << ::testing::PrintToString(LogLines(Log));
        const TStrings lines = LogLines(Log);
        EXPECT_TRUE(HasLineContaining(lines, "3 records    Elapsed: ")) << ::testing::PrintToString(lines);
        if (test.Changes.empty())
            EXPECT_FALSE(HasLineContaining(lines, "Rows updated:")) << "an append's records say it all";
        else
            EXPECT_TRUE(HasLine(lines, test.Changes)) << ::testing::PrintToString(lines);
        EXPECT_EQ(SqliteRows(Target, "select CustomerId from people order by 1"), test.Ids);
    }
}

// A script runs on the database it names, with that database's logon alone; a failing statement is
// named by its file, line and text, the rows a query returns are logged, and the run exits 1.
TEST_F(RunReportsTest, AScriptNamesItsFailingStatementAndLogsTheRowsItsQueriesReturn) {
    const std::string script = File("fill.sql");
    test::WriteCrLfFile(script, "-- the table of the report\n"
                                "create table fine (a integer, b text);\n"
                                "insert into fine values (1, 'one'), (2, null);\n"
                                "\n"
                                "select a, b from fine order by a;\n"
                                "select * from\n"
                                "  missing;\n"
                                "insert into fine values (3, 'three');\n");
    const test::TRunResult run = Run({"sqlite_database=" + Target, "dest_sql=" + script});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    const TStrings lines = LogLines(Log);
    const auto at = std::find(lines.begin(), lines.end(),
                              "[info]\tRows returned by the statement at line 5 of " + script + ":");
    ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(TStrings(at + 1, at + 5),
              (TStrings{"[info]\ta\tb", "[info]\t1\tone", "[info]\t2\tNULL", "[info]\t2 rows."}));
    EXPECT_TRUE(HasLine(lines, "[error]\texception: the statement at line 6 of " + script + " failed:"))
        << ::testing::PrintToString(lines);
    EXPECT_TRUE(HasLine(lines, "  missing")) << "the statement follows";
    EXPECT_EQ(SqliteRows(Target, "select count(*) from fine"), (TRows{{"2"}})) << "the rest did not run";
}

// A session's own query that the server refuses is a failed item, as a missing table is: exit 1, and
// the next session of a workspace still runs.
TEST_F(RunReportsTest, ASessionsFailingQueryIsAFailedItem) {
    test::CreateEmptyFile(Target);
    const std::string session =
        Session("broken.ulq", "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                              "Sql=select Name from dbo.Nowhere\nDestTable=names\nLoadType=0\n");
    const test::TRunResult run = Run({"session=" + session});
    EXPECT_EQ(run.ExitCode, 1) << ::testing::PrintToString(LogLines(Log));
    EXPECT_TRUE(HasLineContaining(LogLines(Log), "Nowhere")) << ::testing::PrintToString(LogLines(Log));
}

TEST_F(RunReportsTest, AWorkspaceEndsWithHowItsSessionsWent) {
    test::CreateEmptyFile(Target);
    const std::string good =
        Session("good.ula", "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                            "DestType=TableSet\nSourceSchema=dbo\nLoadType=Replace\n"
                            "TableMaps=-1;Sales2023;To Be Created\n");
    const std::string bad = Session("bad.uld", "[Load]\nConvertType=TableToTable\nSourceType=Table\n"
                                               "DestType=Table\nSourceSchema=dbo\nSourceTable=Nowhere\n"
                                               "DestTable=nowhere\nLoadType=0\n");
    const std::string workspace = File("nightly.txt");
    test::WriteCrLfFile(workspace, "# every night\n" + good + "\n" + bad + "\n");
    EXPECT_EQ(Run({"workspace=" + workspace}).ExitCode, 1);
    const TStrings lines = LogLines(Log);
    EXPECT_TRUE(HasLine(lines,
                        "[info]\tThe destination table Sales2023 did not exist: created it as Sales2023 "
                        "from DB: Shop, Table: dbo.Sales2023"))
        << "a batch says which tables it created, as a table session does" << ::testing::PrintToString(lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(TStrings(lines.end() - 2, lines.end()),
              (TStrings{"[info]\tWorkspace " + workspace + ": 2 sessions, 1 converted, 1 failed.",
                        "[info]\tFailed: " + bad}));
}

} // namespace
} // namespace zandolin
