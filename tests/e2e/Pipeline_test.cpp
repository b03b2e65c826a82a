// The source read on a worker thread ahead of the record loop, through the program: a session gives
// the same destination file, the same log and the same exit code with the worker (the default) and
// without it (ZANDOLIN_FETCH_THREAD=0), whether the tables run through, hold 10 MB values, stop at
// a row window, or lose their server in the middle.
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using test::TRows;
using test::TStrings;

struct TOutcome {
    int ExitCode = -1;
    TStrings Log;
    TRows Tables; // each table's name, then its rows
};

class PipelineTest : public testing::Test {
protected:
    void TearDown() override { unsetenv("ZANDOLIN_FETCH_THREAD"); }

    // A "Tables To Tables" session from dbo into new tables; `load` adds keys to [Load].
    std::string Session(const test::TestSqlServer& server, std::string_view tableMaps,
                        std::string_view load = "") const {
        const std::string path = Dir.File("pipeline.ula");
        test::WriteCrLfFile(path,
                            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                            "SourceSchema=dbo\nLoadType=Replace\nTableMaps=" +
                                std::string(tableMaps) + "\n" + std::string(load) +
                                test::SourceDBSection(server) + test::TargetDBSection(Target));
        return path;
    }

    TOutcome Run(const std::string& session, bool fetchThread) const {
        setenv("ZANDOLIN_FETCH_THREAD", fetchThread ? "1" : "0", 1);
        std::filesystem::remove(Target);
        std::filesystem::remove(Log);
        test::CreateEmptyFile(Target);
        TOutcome outcome;
        outcome.ExitCode = test::RunZandolin({"session=" + session, "logfile=" + Log}).ExitCode;
        outcome.Log = test::LogLinesOfRun(Log);
        outcome.Tables = test::AllTableRows(Target);
        return outcome;
    }

    void ExpectSameBothWays(const std::string& session, int exitCode) const {
        const TOutcome with = Run(session, true);
        const TOutcome without = Run(session, false);
        EXPECT_EQ(with.ExitCode, exitCode);
        EXPECT_EQ(with.ExitCode, without.ExitCode);
        EXPECT_EQ(with.Log, without.Log);
        EXPECT_EQ(with.Tables.size(), without.Tables.size());
        EXPECT_TRUE(with.Tables == without.Tables) << "the destination files differ";
        EXPECT_FALSE(with.Tables.empty());
    }

    test::TTempDir Dir;
    std::string Target = Dir.File("target.sqlite");
    std::string Log = Dir.File("run.log");
};

TEST_F(PipelineTest, EveryTypeAndTenMegabyteValuesConvertAlikeWithAndWithoutTheWorker) {
    test::TestSqlServer server("types.sql");
    ExpectSameBothWays(Session(server, "-1;AllTypes;To Be Created|-1;LargeValues;To Be Created|"
                                       "-1;TypeDatetimeoffset;To Be Created|-1;TypeNvarchar;To Be Created"),
                       0);
}

// Ten million rows, of which the window takes rows 11 to 5010: the worker, ahead of the loop, is
// stopped where the window ends.
TEST_F(PipelineTest, ARowWindowOverALongTableEndsAlikeWithAndWithoutTheWorker) {
    test::TestSqlServer server("types.sql");
    ExpectSameBothWays(
        Session(server, "-1;Numbers;To Be Created", "LoadRowsType=Part\nSkipRows=10\nLoadRows=5000\n"), 0);
}

// The server drops the connection after 5500 rows: the error reaches the loop at the same row, the
// same batches stay, the connection is made again and the next table converts.
TEST_F(PipelineTest, ALostSourceFailsAtTheSameRowWithAndWithoutTheWorker) {
    test::TestSqlServer server("types.sql", {"--drop-after-rows", "5500"});
    ExpectSameBothWays(Session(server, "-1;Numbers;To Be Created|-1;TypeInt;To Be Created"), 1);
}

} // namespace
} // namespace zandolin
