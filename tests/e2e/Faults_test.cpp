// Faults that hit a conversion in the middle of a table, through the program run as a separate
// process: each session loads a large table, where the fault strikes, then a small one. Whatever the
// fault, the run ends with exit code 1, the destination file is sound and holds whole committed
// batches of the large table, each row equal to its source row, the log names the error, and the
// small table after it is converted completely.
#include "db/USSHConnection.h"
#include "e2e/E2EInspect.h"
#include "platform/uni/UniTestSupport.h"
#include "support/TestSshd.h"
#include "support/TestTcpProxy.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::HasLineContaining;
using test::IntegrityAfterReopen;
using test::LogLines;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

constexpr int64_t CommitSize = 1000; // rows per transaction of the SQLite writer
constexpr int64_t BigRows = 100000;
constexpr int64_t WideRows = 2000;

// Row n of Big and Wide has Id n and Name 'Name n'. The first thousand rows of Wide are small, the
// second thousand 8 kB each.
constexpr std::string_view Fixture = R"(CREATE DATABASE Faults
GO
USE Faults
CREATE LOGIN loader WITH PASSWORD = 'Loader-Pass-1', DEFAULT_DATABASE = Faults
GO
CREATE TABLE dbo.Big (Id int NOT NULL PRIMARY KEY, Name varchar(40) NOT NULL)
GENERATE 100000 ROWS INTO dbo.Big (Id = ROW, Name = 'Name {row}')
CREATE TABLE dbo.Medium (Id int NOT NULL PRIMARY KEY, Name varchar(40) NOT NULL)
GENERATE 2000 ROWS INTO dbo.Medium (Id = ROW, Name = 'Name {row}')
CREATE TABLE dbo.WidePad (Id int NOT NULL PRIMARY KEY, Pad varchar(8000) NOT NULL)
GENERATE 2000 ROWS INTO dbo.WidePad (Id = ROW, Pad = REPEAT('x', 8000))
CREATE TABLE dbo.Wide (Id int NOT NULL PRIMARY KEY, Name varchar(40) NOT NULL, Pad varchar(8000) NOT NULL)
INSERT INTO dbo.Wide SELECT Id, Name, 'x' FROM dbo.Big WHERE Id <= 1000
INSERT INTO dbo.Wide SELECT Id, 'Name ' + CAST(Id AS varchar(10)), Pad FROM dbo.WidePad WHERE Id > 1000
CREATE TABLE dbo.Small (Id int NOT NULL PRIMARY KEY, Word nvarchar(20) NULL)
INSERT INTO dbo.Small VALUES (1, N'één'), (2, NULL), (3, N'drei')
GO
)";

const TRows SmallRows = {{"1", "één"}, {"2", "<null>"}, {"3", "drei"}};

// The log for a failure message, without the long value dumps of failed rows.
std::string LogSummary(const TStrings& lines) {
    std::string text;
    for (const std::string& line : lines)
        if (line.size() < 300)
            text += line + "\n";
    return text;
}

// A small tmpfs for a full disk; mounting needs root.
class TSmallDisk {
public:
    TSmallDisk(const std::string& folder, const std::string& size) : FFolder(folder) {
        fs::create_directories(folder);
        if (geteuid() != 0)
            FReason = "mounting a small tmpfs for a full disk needs root";
        else if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            FReason = std::string("cannot mount a tmpfs: ") + strerror(errno);
        else
            FMounted = true;
    }
    ~TSmallDisk() {
        if (FMounted)
            umount2(FFolder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }
    const std::string& Reason() const { return FReason; }

private:
    std::string FFolder;
    bool FMounted = false;
    std::string FReason;
};

class FaultsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        FixtureDir = std::make_unique<test::TTempDir>();
        test::WriteCrLfFile(FixtureFile(), Fixture);
    }
    static void TearDownTestSuite() { FixtureDir.reset(); }
    static std::string FixtureFile() { return FixtureDir->File("faults.sql"); }

    void SetUp() override { test::CreateEmptyFile(Target); }

    // Every column to its namesake, so that a second run finds the tables that the first one created.
    static std::string FieldsMap(std::string_view table) {
        if (table == "Small")
            return "-1;Id;Id;;0|-1;Word;Word;;0";
        return table == "Wide" ? "-1;Id;Id;;0|-1;Name;Name;;0|-1;Pad;Pad;;0" : "-1;Id;Id;;0|-1;Name;Name;;0";
    }

    // A session loading `first`, then Small, from the server at `port` (the server itself, a relay or
    // a tunnel) into `target`; `logonKeys` are added to the source's logon section. The tables are
    // emptied and loaded in committed batches (not swapped in whole), so what a fault leaves of them
    // shows.
    std::string Session(const test::TestSqlServer& server, int port, std::string_view first,
                        std::string_view logonKeys = "",
                        std::string_view replaceKeys = "AtomicReplace=0\n") const {
        const std::string path = Dir.File("faults.ula");
        test::WriteCrLfFile(
            path,
            fmt::format("[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                        "SourceSchema=dbo\nLoadType=Replace\n{9}"
                        "TableMaps=-1;{0};{0}|-1;Small;Small\nFieldsMaps={0}={1},Small={2}\n"
                        "[SourceDB]\nDBType=SQL Server\nServer=127.0.0.1\nPort={3}\n"
                        "Authentication=SQL Server Authentication\nUsername={4}\nPassword={5}\n"
                        "PasswordEncrypted=0\nDatabase={6}\n{7}"
                        "[TargetDB]\nDBType=Sqlite\nDatabase={8}\n",
                        first, FieldsMap(first), FieldsMap("Small"), port, server.User(), server.Password(),
                        server.Database(), logonKeys, Target, replaceKeys));
        return path;
    }
    TStrings Arguments(const std::string& session) const { return {"session=" + session, "logfile=" + Log}; }
    int64_t CommittedRows(const std::string& table) const { return test::CountRowsIfReadable(Target, table); }

    // Rows of a table that the fault cut short: whole batches, at least `committed` rows, row n
    // equal to source row n. Returns how many.
    int64_t ExpectWholeBatches(const std::string& table, int64_t committed, int64_t total) const {
        const TRows counts = SqliteRows(
            Target,
            fmt::format("select count(*), count(distinct Id), coalesce(min(Id), 1), coalesce(max(Id), "
                        "0), count(case when Name = 'Name ' || Id then 1 end) from {}",
                        table));
        const int64_t rows = std::stoll(counts[0][0]);
        const std::string n = counts[0][0];
        EXPECT_EQ(counts[0], (TStrings{n, n, "1", n, n})) << "rows 1 to n, each equal to its source row";
        EXPECT_EQ(rows % CommitSize, 0) << rows;
        EXPECT_GE(rows, committed);
        EXPECT_LT(rows, total) << "the fault struck in the middle of the table";
        return rows;
    }

    // What every fault must leave besides the first table's batches.
    void ExpectContained(const test::TRunResult& run, std::string_view error) const {
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_EQ(IntegrityAfterReopen(Target), "ok");
        const TStrings lines = LogLines(Log);
        EXPECT_TRUE(HasLineContaining(lines, error)) << error << "\n" << LogSummary(lines);
        EXPECT_TRUE(test::HasLine(lines, "Failed (partly) 1 tables")) << LogSummary(lines);
        EXPECT_EQ(SqliteRows(Target, "select Id, Word from Small order by Id"), SmallRows)
            << "the next item still converts";
    }

    static inline std::unique_ptr<test::TTempDir> FixtureDir;
    test::TTempDir Dir;
    std::string Target = Dir.File("target.sqlite");
    std::string Log = Dir.File("run.log");
};

TEST_F(FaultsTest, DroppedSourceConnectionFailsTheItemAndTheNextItemReconnects) {
    test::TestSqlServer server(FixtureFile(), {"--drop-after-rows", "5500"});
    const test::TRunResult run = test::RunZandolin(Arguments(Session(server, server.Port(), "Big")));
    ExpectContained(run, "Unexpected EOF from the server");
    EXPECT_EQ(ExpectWholeBatches("Big", 5000, BigRows), 5000) << "every batch before the drop";
}

TEST_F(FaultsTest, StalledSourceEndsTheItemAtTheQueryTimeout) {
    test::TestSqlServer server(FixtureFile(), {"--packet-delay-ms", "40"});
    test::TTestTcpProxy proxy(server.Port());
    test::TRunningZandolin zandolin(Arguments(Session(server, proxy.Port(), "Big", "QueryTimeout=2\n")));
    ASSERT_TRUE(zandolin.WaitUntil([&] { return CommittedRows("Big") >= 2 * CommitSize; }));
    proxy.Stall(); // the server goes silent, its connection stays open
    const test::TRunResult run = zandolin.Wait();
    ExpectContained(run, "The server sent nothing for 2 seconds (QueryTimeout");
    ExpectWholeBatches("Big", 2 * CommitSize, BigRows);
}

// The timeout bounds each wait for the server, not the whole read: every packet comes after 400 ms,
// so reading the table takes several seconds in all under a timeout of 1 second.
TEST_F(FaultsTest, SlowButProgressingSourceIsNotCutByTheQueryTimeout) {
    test::TestSqlServer server(FixtureFile(), {"--packet-delay-ms", "400"});
    const std::string session = Dir.File("slow.uld");
    test::WriteCrLfFile(session,
                        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                        "SourceSchema=dbo\nLoadType=Replace\nTableMaps=-1;Medium;To Be Created\n" +
                            ReplaceAll(test::SourceDBSection(server), "PasswordEncrypted=0\n",
                                       "PasswordEncrypted=0\nQueryTimeout=1\n") +
                            test::TargetDBSection(Target));
    const test::TRunResult run = test::RunZandolin({"session=" + session, "logfile=" + Log});
    EXPECT_EQ(run.ExitCode, 0) << LogSummary(LogLines(Log));
    EXPECT_EQ(
        SqliteRows(Target, "select count(*), count(case when Name = 'Name ' || Id then 1 end) from Medium"),
        (TRows{{"2000", "2000"}}));
}

// The second batch of the first table needs more room than the small disk has. Its failure frees
// what it took, so the small table after it still fits.
TEST_F(FaultsTest, FullDiskFailsTheItemAndKeepsTheFileSound) {
    TSmallDisk disk(Dir.File("small disk"), "4m");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    Target = Dir.File("small disk/target.sqlite");
    test::CreateEmptyFile(Target);
    test::TestSqlServer server(FixtureFile());
    const test::TRunResult run = test::RunZandolin(Arguments(Session(server, server.Port(), "Wide")));
    ExpectContained(run, "database or disk is full");
    EXPECT_EQ(ExpectWholeBatches("Wide", CommitSize, WideRows), CommitSize);
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Wide where Pad = 'x'"), (TRows{{"1000"}}));
}

// A Replace that swaps in its table whole fails on the full disk before the swap: the table keeps
// its rows from before, and the shadow that took the rows is gone again, as the log says.
TEST_F(FaultsTest, FullDiskDuringAnAtomicReplaceLeavesNoShadow) {
    TSmallDisk disk(Dir.File("small disk"), "4m");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    Target = Dir.File("small disk/target.sqlite");
    test::SqliteExec(Target,
                     "create table Wide (Id integer primary key, Name varchar(40), Pad varchar(8000));"
                     "insert into Wide values (1, 'Name 1', 'old'), (2, 'Name 2', 'old')");
    test::TestSqlServer server(FixtureFile());
    const test::TRunResult run =
        test::RunZandolin(Arguments(Session(server, server.Port(), "Wide", "", "AtomicReplace=1\n")));
    ExpectContained(run, "database or disk is full");
    EXPECT_EQ(SqliteRows(Target, "select count(*), min(Pad), max(Pad) from Wide"),
              (TRows{{"2", "old", "old"}}));
    EXPECT_EQ(SqliteRows(Target, "select name from sqlite_master where name like 'zandolin_shadow%'"),
              TRows{});
    EXPECT_TRUE(HasLineContaining(LogLines(Log), "Replace of Wide abandoned")) << LogSummary(LogLines(Log));
}

// Another process takes the write lock between two batches and keeps it until the program has
// given up on the item; then it lets go, and the next item writes.
TEST_F(FaultsTest, LockedDestinationFailsTheItemAfterTheBusyTimeout) {
    // Slow enough that a busy machine still finds the program in the middle of the table.
    test::TestSqlServer server(FixtureFile(), {"--packet-delay-ms", "120"});
    test::TRunningZandolin zandolin(Arguments(Session(server, server.Port(), "Big")));
    ASSERT_TRUE(zandolin.WaitUntil([&] { return CommittedRows("Big") >= 2 * CommitSize; }));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(Target.c_str(), &holder), SQLITE_OK);
    // The program holds the lock through each batch and takes it again right after its commit: only
    // asking without pause catches the moment between.
    sqlite3_busy_handler(
        holder, [](void*, int) { return sched_yield(), 1; }, nullptr);
    ASSERT_EQ(sqlite3_exec(holder, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(holder);
    ASSERT_LT(CommittedRows("Big"), BigRows) << "the lock was taken in the middle of the table";
    zandolin.WaitUntil([&] { return HasLineContaining(LogLines(Log), "Convert Failed"); });
    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    const test::TRunResult run = zandolin.Wait();
    ExpectContained(run, "database is locked");
    ExpectWholeBatches("Big", 2 * CommitSize, BigRows);
}

// Killed between two commits: the file reopens sound with whole batches, and running the session
// again converts everything.
TEST_F(FaultsTest, KilledRunLeavesWholeBatchesAndTheSessionRunsAgain) {
    test::TestSqlServer server(FixtureFile(), {"--packet-delay-ms", "40"});
    const TStrings arguments = Arguments(Session(server, server.Port(), "Big"));
    {
        test::TRunningZandolin zandolin(arguments);
        ASSERT_TRUE(zandolin.WaitUntil([&] { return CommittedRows("Big") >= 3 * CommitSize; }));
        zandolin.Kill(SIGKILL);
        EXPECT_EQ(zandolin.Wait().ExitCode, -1);
    }
    EXPECT_EQ(IntegrityAfterReopen(Target), "ok");
    ExpectWholeBatches("Big", 3 * CommitSize, BigRows);

    const test::TRunResult again = test::RunZandolin(arguments);
    EXPECT_EQ(again.ExitCode, 0) << LogSummary(LogLines(Log));
    EXPECT_EQ(IntegrityAfterReopen(Target), "ok");
    EXPECT_EQ(SqliteRows(Target, "select count(*), min(Id), max(Id), count(case when Name = 'Name ' || Id "
                                 "then 1 end) from Big"),
              (TRows{{"100000", "1", "100000", "100000"}}))
        << "Replace: the table holds each source row once";
    EXPECT_EQ(SqliteRows(Target, "select Id, Word from Small order by Id"), SmallRows);
}

// The SSH server's processes of the tunnel's connection die while rows come through it. When the
// server still listens, the next item opens a new tunnel; when the server is gone, the next item
// fails at once with the reason and the run ends.
TEST_F(FaultsTest, TunnelServerCrashFailsTheItemAndTheNextItemOpensANewTunnelWhenItCan) {
    test::TTestSshUser user;
    if (!user.Created())
        GTEST_SKIP() << user.Reason();
    test::TestSqlServer server(FixtureFile(), {"--packet-delay-ms", "40"});
    for (const bool serverListens : {true, false}) {
        SCOPED_TRACE(serverListens ? "the server still listens" : "the server is gone");
        fs::remove(Log);
        fs::remove(Target);
        test::CreateEmptyFile(Target);
        test::TTestSshd sshd;
        sshd.TrustHostKey(TSSHConnection::KnownHostsFile()); // the child reads the same private HOME
        const std::string tunnel =
            fmt::format("UseSSH=1\nSSHHost=127.0.0.1\nSSHPort={}\nSSHUserName={}\nSSHPassword={}\n"
                        "SSHPasswordEncrypted=0\n",
                        sshd.Port(), user.Name(), user.Password());
        test::TRunningZandolin zandolin(Arguments(Session(server, server.Port(), "Big", tunnel)));
        ASSERT_TRUE(zandolin.WaitUntil([&] { return CommittedRows("Big") >= 2 * CommitSize; }));
        if (serverListens)
            sshd.KillSessions();
        else
            sshd.Crash();
        const test::TRunResult run = zandolin.Wait();
        ExpectWholeBatches("Big", 2 * CommitSize, BigRows);
        if (serverListens) {
            ExpectContained(run, "Read Data Error");
            continue;
        }
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(IntegrityAfterReopen(Target), "ok");
        const TStrings lines = LogLines(Log);
        EXPECT_TRUE(HasLineContaining(lines, "Read Data Error")) << LogSummary(lines);
        EXPECT_TRUE(HasLineContaining(lines, "Lost the connection to ")) << LogSummary(lines);
        EXPECT_TRUE(test::HasLine(lines, "Failed (partly) 2 tables")) << LogSummary(lines);
    }
    fs::remove(TSSHConnection::KnownHostsFile());
}

} // namespace
} // namespace zandolin
