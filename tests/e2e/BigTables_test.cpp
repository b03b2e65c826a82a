// Big tables through the program run as a user runs it: a large table read in key ranges on several
// connections writes, logs and rejects what it does read on one, and a copy that swaps in its table
// whole asks for its room on disk before it writes.
#include "e2e/E2EInspect.h"
#include "platform/uni/UniTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandolin {
namespace {

using test::HasLineContaining;
using test::LogLines;
using test::SqliteRows;
using test::TRows;
using test::TStrings;
namespace fs = std::filesystem;

// Numbers and Keyed are split on their keys, Query on the column its session names. Rows whose Id is
// 7 past a multiple of 500 break the CHECK of the destination Numbers: with ErrorsToAllow=4 the fifth,
// row 2007, stops the table in a later range than the first rejected rows.
constexpr std::string_view SplitFixture = R"(CREATE DATABASE Split
GO
USE Split
CREATE LOGIN loader WITH PASSWORD = 'Loader-Pass-1', DEFAULT_DATABASE = Split
GO
CREATE TABLE dbo.Numbers (Id int NOT NULL PRIMARY KEY, Name varchar(40) NULL)
GENERATE 3000 ROWS INTO dbo.Numbers (Id = ROW, Name = 'Name {row}' NULL EVERY 7)
CREATE TABLE dbo.Keyed (Id bigint NOT NULL PRIMARY KEY, Amount decimal(12,2) NOT NULL, Stamp datetime2(3) NULL)
GENERATE 2500 ROWS INTO dbo.Keyed (Id = ROW, Amount = '{row}.{row%100:02}', Stamp = '2024-02-1{row%10} 10:{row%60:02}:00.5')
CREATE TABLE dbo.Keyless (Code varchar(10) NOT NULL)
GENERATE 2000 ROWS INTO dbo.Keyless (Code = 'c{row}')
GO
)";

// What a run leaves behind.
struct TOutcome {
    int ExitCode = -1;
    TStrings Log;
    TRows Tables;
    std::map<std::string, std::string> BadFiles;
};

class SplitReadTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{SplitFixture});
    }
    static void TearDownTestSuite() { Server.reset(); }
    // Tables this small are split too.
    void SetUp() override { setenv("ZANDOLIN_SPLIT_MIN_ROWS", "100", 1); }
    void TearDown() override { unsetenv("ZANDOLIN_SPLIT_MIN_ROWS"); }

    std::string Batch(const test::TestSqlServer& server, std::string_view load) const {
        const std::string path = Dir.File("batch.ula");
        test::WriteCrLfFile(
            path, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                  "SourceSchema=dbo\nLoadType=Append\nErrorsToAllow=4\n"
                  "TableMaps=-1;Numbers;Numbers|-1;Keyed;To Be Created|-1;Keyless;To Be Created\n" +
                      std::string(load) + test::SourceDBSection(server) + test::TargetDBSection(Target));
        return path;
    }
    std::string Query(std::string_view load) const { return Query(*Server, load); }
    std::string Query(const test::TestSqlServer& server, std::string_view load) const {
        const std::string path = Dir.File("query.ulq");
        test::WriteCrLfFile(path, "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                                  "Sql=select Id, Name from dbo.Numbers where Name is not null\n"
                                  "DestTable=Picked\nLoadType=Replace\n" +
                                      std::string(load) + test::SourceDBSection(server) +
                                      test::TargetDBSection(Target));
        return path;
    }

    TOutcome Run(const std::string& session) const {
        fs::remove(Target);
        fs::remove(Log);
        fs::remove_all(BadFolder());
        test::SqliteExec(Target, "create table Numbers (Id integer check (Id % 500 <> 7), Name text)");
        TOutcome outcome;
        outcome.ExitCode = test::RunZandolin({"session=" + session, "logfile=" + Log}).ExitCode;
        outcome.Log = test::LogLinesOfRun(Log);
        outcome.Tables = test::AllTableRows(Target);
        if (fs::exists(BadFolder()))
            for (const auto& entry : fs::recursive_directory_iterator(BadFolder()))
                if (entry.is_regular_file())
                    outcome.BadFiles[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        return outcome;
    }
    static std::string BadFolder() { return std::string(std::getenv("HOME")) + "/Zandolin"; }

    static void ExpectSame(const TOutcome& split, const TOutcome& whole) {
        EXPECT_EQ(split.ExitCode, whole.ExitCode);
        EXPECT_EQ(split.Log, whole.Log);
        EXPECT_TRUE(split.Tables == whole.Tables) << "the destination files differ";
        EXPECT_EQ(split.BadFiles, whole.BadFiles);
    }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = Dir.File("target.sqlite");
    std::string Log = Dir.File("run.log");
};

TEST_F(SplitReadTest, ASplitReadWritesLogsAndRejectsWhatOneConnectionDoes) {
    const TOutcome whole = Run(Batch(*Server, "SourceConnections=1\n"));
    ASSERT_EQ(whole.ExitCode, 1) << "Numbers passes the error limit";
    ASSERT_TRUE(test::HasLineContaining(whole.Log, "Maxinum error count (4) exceeded."));
    ASSERT_EQ(whole.BadFiles.size(), 1u);
    ASSERT_EQ(SqliteRows(Target, "select count(*), max(Id) from Numbers"), (TRows{{"2002", "2006"}}));
    ASSERT_EQ(SqliteRows(Target, "select count(*), sum(Id) from Keyed"), (TRows{{"2500", "3126250"}}));
    {
        SCOPED_TRACE("four connections");
        ExpectSame(Run(Batch(*Server, "SourceConnections=4\n")), whole);
    }
    {
        SCOPED_TRACE("a query, on the column its session names");
        const TOutcome wholeQuery = Run(Query("SourceConnections=1\n"));
        ASSERT_EQ(wholeQuery.ExitCode, 0);
        ExpectSame(Run(Query("SourceConnections=3\nSplitColumn=Id\n")), wholeQuery);
    }
}

// The server fails the statement of the rows without a key, which only a split read sends: the table
// fails as a failed read on one connection fails it, and the next table converts; so does a query
// split on the column its session names.
TEST_F(SplitReadTest, AFailingRangeFailsTheTable) {
    test::TestSqlServer failing(
        test::FixtureText{SplitFixture},
        {"--fail-statement", "1", "--fail-match", "[Id] is null", "--fail-text", "range refused"});
    const TOutcome run = Run(Batch(failing, "SourceConnections=2\n"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(test::HasLineContaining(run.Log, "range refused")) << ::testing::PrintToString(run.Log);
    EXPECT_TRUE(test::HasLine(run.Log, "Failed (partly) 2 tables")) << ::testing::PrintToString(run.Log);
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Keyless"), (TRows{{"2000"}}));
    EXPECT_EQ(test::IntegrityAfterReopen(Target), "ok");
    const TOutcome query = Run(Query(failing, "SourceConnections=2\nSplitColumn=Id\n"));
    EXPECT_EQ(query.ExitCode, 1) << "a query is split on the column its session names";
    EXPECT_TRUE(test::HasLineContaining(query.Log, "range refused")) << ::testing::PrintToString(query.Log);
}

// About 9 MB once in SQLite: each row holds 400 bytes of padding.
constexpr std::string_view SpaceFixture = R"(CREATE DATABASE Big
GO
USE Big
CREATE LOGIN loader WITH PASSWORD = 'Loader-Pass-1', DEFAULT_DATABASE = Big
GO
CREATE TABLE dbo.Wide (Id int NOT NULL PRIMARY KEY, Pad varchar(400) NOT NULL)
GENERATE 20000 ROWS INTO dbo.Wide (Id = ROW, Pad = REPEAT('x', 400))
CREATE TABLE dbo.Small (Id int NOT NULL PRIMARY KEY, Word varchar(20) NULL)
INSERT INTO dbo.Small VALUES (1, 'one'), (2, 'two')
GO
)";

int64_t FileSize(const std::string& fileName) {
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

class DiskSpaceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = std::make_unique<test::TestSqlServer>(test::FixtureText{SpaceFixture});
    }
    static void TearDownTestSuite() { Server.reset(); }

    std::string Session(std::string_view loadKeys) const {
        const std::string path = Dir.File("wide.ula");
        test::WriteCrLfFile(
            path, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                  "SourceSchema=dbo\nTableMaps=-1;Wide;Wide|-1;Small;Small\n"
                  "FieldsMaps=Wide=-1;Id;Id;;0|-1;Pad;Pad;;0,Small=-1;Id;Id;;0|-1;Word;Word;;0\n" +
                      std::string(loadKeys) + test::SourceDBSection(*Server) + test::TargetDBSection(Target));
        return path;
    }
    // The run may write at most `room` bytes more into any file than the target holds now.
    int RunWithRoom(const std::string& session, int64_t room) const {
        const auto limit = static_cast<rlim_t>(FileSize(Target) + room);
        const pid_t pid = fork();
        if (pid == 0) {
            const rlimit small{limit, limit};
            setrlimit(RLIMIT_FSIZE, &small);
            test::e2e_detail::ExecChild(test::ZandolinPath(), {"session=" + session, "logfile=" + Log}, "",
                                        "/dev/null", "/dev/null");
        }
        int status = 0;
        while (pid > 0 && waitpid(pid, &status, 0) < 0) {
        }
        return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string LogText() const { return test::LogExcerpt(Log); }

    static inline std::unique_ptr<test::TestSqlServer> Server;
    test::TTempDir Dir;
    std::string Target = Dir.File("target.sqlite");
    std::string Log = Dir.File("run.log");
};

// The table's second copy does not fit beside the first: the item fails before a row is written,
// with both numbers and the way out; the table keeps its rows, no shadow stays, and the next item
// still converts. Loaded in place as the message says, the same table fits.
TEST_F(DiskSpaceTest, CopyWithoutRoomFailsAtOnceAndInPlaceFits) {
    test::CreateEmptyFile(Target);
    ASSERT_EQ(test::RunZandolin({"session=" + Session("LoadType=Replace\n"), "logfile=" + Log}).ExitCode, 0)
        << LogText();
    test::SqliteExec(Target, "update Wide set Pad = 'old' where Id = 1; drop table Small");
    const struct {
        std::string_view Keys, Message;
    } cases[] = {
        {"LoadType=Replace\n", "Make room there, or set AtomicReplace=0 for the table"},
        {"LoadType=Refresh\n", "Make room there: a refresh that copies the whole table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys);
        EXPECT_EQ(RunWithRoom(Session(c.Keys), 6 * 1024 * 1024), 1) << LogText();
        const std::string logText = LogText();
        EXPECT_TRUE(HasLineContaining(LogLines(Log), "of Wide: the new copy of the table needs about "))
            << logText;
        EXPECT_TRUE(HasLineContaining(LogLines(Log), "which has 6.")) << logText;
        EXPECT_TRUE(HasLineContaining(LogLines(Log), c.Message)) << logText;
        EXPECT_EQ(SqliteRows(Target, "select count(*), min(Pad) from Wide"), (TRows{{"20000", "old"}}));
        EXPECT_EQ(SqliteRows(Target, "select name from sqlite_master where name like 'zandolin_shadow%'"),
                  TRows{});
        EXPECT_EQ(SqliteRows(Target, "select count(*) from Small"), (TRows{{"2"}}))
            << "the next item converts";
        EXPECT_EQ(test::IntegrityAfterReopen(Target), "ok");
        test::SqliteExec(Target, "drop table Small");
    }
    EXPECT_EQ(RunWithRoom(Session("LoadType=Replace\nAtomicReplace=0\n"), 6 * 1024 * 1024), 0) << LogText();
    EXPECT_EQ(SqliteRows(Target, "select count(*), min(Pad) from Wide"),
              (TRows{{"20000", std::string(400, 'x')}}));
}

} // namespace
} // namespace zandolin
