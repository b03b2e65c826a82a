// A copy that stays current, through the executable: "Refresh" copies only what changed (by the
// source's Change Tracking, the table's rowversion, or a modification time the session names),
// deletes what the source no longer has, and ends with the same file a fresh full copy makes;
// "Replace" swaps in whole tables, so a run killed at any point leaves the table of the last good
// run, and the next run is right.
//
// Kill points are random: ZANDOLIN_KILL_SEED picks the seed (a failure names it).

#include "e2e/E2EInspect.h"
#include "platform/uni/UUniConnection.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::SqliteRows;
using test::TRows;
using test::TStrings;

// Rows of INSERT statements, a thousand per statement as SQL Server takes them.
std::string Inserts(std::string_view table, int count, const std::function<std::string(int)>& row) {
    std::string sql;
    for (int i = 1; i <= count; ++i)
        sql += fmt::format("{}{}{}", i % 1000 == 1 ? fmt::format("INSERT INTO {} VALUES ", table) : ", ",
                           row(i), i % 1000 == 0 || i == count ? "\n" : "");
    return sql;
}

std::string Fixture(int items) {
    return "CREATE DATABASE Current\nGO\nUSE Current\n"
           "CREATE LOGIN keeper WITH PASSWORD = 'Keeper-Pass-1', DEFAULT_DATABASE = Current\nGO\n"
           "CREATE TABLE dbo.Items (Id int NOT NULL PRIMARY KEY, Name nvarchar(50) NULL, Price decimal(10,2) "
           "NULL,"
           " rv rowversion)\n"
           "CREATE INDEX IX_Items_Name ON dbo.Items (Name)\n"
           "CREATE TABLE dbo.Lines (OrderId int NOT NULL, LineNo smallint NOT NULL, Qty int NOT NULL,"
           " Changed datetime NOT NULL, PRIMARY KEY (OrderId, LineNo))\n"
           "CREATE TABLE dbo.Notes (Code varchar(10) NOT NULL PRIMARY KEY, Body nvarchar(100) NULL)\nGO\n" +
           Inserts("dbo.Items (Id, Name, Price)", items,
                   [](int i) { return fmt::format("({0}, N'Item {0}', {0}.25)", i); }) +
           Inserts("dbo.Lines", 300,
                   [](int i) {
                       return fmt::format("({}, {}, {}, '2025-01-01 08:00:00')", (i + 2) / 3, (i + 2) % 3, i);
                   }) +
           Inserts("dbo.Notes", 20, [](int i) { return fmt::format("('N{0}', N'Note {0}')", i); }) + "GO\n";
}

class RefreshTest : public ::testing::Test {
protected:
    // A batch session of the three tables with the load type, into `target`.
    std::string Session(const test::TestSqlServer& server, std::string_view loadType,
                        const std::string& target, std::string_view tables = "Items,Lines,Notes") const {
        std::string maps;
        for (const std::string& table : SplitText(tables, ','))
            maps += (maps.empty() ? "" : "|") + fmt::format("-1;{0};To Be Created", table);
        const std::string path =
            Dir.File(fmt::format("{}-{}.ula", loadType, fs::path(target).stem().string()));
        test::WriteCrLfFile(path, fmt::format("[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\n"
                                              "DestType=TableSet\nSourceSchema=dbo\nLoadType={}\n"
                                              "RefreshColumn=Changed\nTableMaps={}\n",
                                              loadType, maps) +
                                      test::SourceDBSection(server) + test::TargetDBSection(target));
        return path;
    }
    test::TRunResult Run(const std::string& session) const {
        return test::RunZandolin({"session=" + session, "logfile=" + Log});
    }
    static void Exec(const test::TestSqlServer& server, const std::string& sql) {
        auto connection = test::SqlServerConnection(server);
        connection->Connect();
        connection->ExecSQL(sql);
    }
    static TRows TableRows(const std::string& file, std::string_view table) {
        return SqliteRows(file, fmt::format("select * from {} order by 1, 2", table));
    }

    test::TTempDir Dir;
    std::string Target = Dir.File("current.sqlite");
    std::string Log = Dir.File("run.log");
    std::string Fresh = Dir.File("fresh.sqlite");
};

// Between runs rows are updated, inserted, deleted and given new keys; after each refresh the file
// holds what a full copy made now holds, value for value. Items is refreshed by its rowversion,
// Lines by the modification time the session names (read again from its last value, so a row
// changed within the same second is not lost), Notes, with neither, copied whole.
TEST_F(RefreshTest, EachRefreshEqualsAFreshFullCopy) {
    test::TestSqlServer server(test::FixtureText{Fixture(300)});
    const std::string refresh = Session(server, "Refresh", Target);
    const std::vector<std::string> rounds = {
        "",
        "UPDATE dbo.Items SET Name = Name + N'*' WHERE Id % 7 = 0\n"
        "DELETE FROM dbo.Items WHERE Id % 11 = 0\n"
        "INSERT INTO dbo.Items (Id, Name, Price) VALUES (1001, N'New', 1.5), (1002, NULL, NULL)\n"
        "UPDATE dbo.Lines SET Qty = Qty + 100, Changed = '2025-01-02 08:00:00' WHERE LineNo = 1\n"
        "DELETE FROM dbo.Lines WHERE OrderId = 5\n"
        "UPDATE dbo.Notes SET Body = N'changed' WHERE Code = 'N3'\nDELETE FROM dbo.Notes WHERE Code = 'N4'",
        // a key changes: the row under its old key goes, the row under its new key comes
        "UPDATE dbo.Items SET Id = Id + 5000 WHERE Id IN (1, 2, 3)\n"
        "UPDATE dbo.Items SET Price = NULL WHERE Id = 1001\n"
        "UPDATE dbo.Lines SET LineNo = 9, Changed = '2025-01-03 08:00:00' WHERE OrderId = 7 AND LineNo = 0\n"
        "INSERT INTO dbo.Lines VALUES (999, 1, 1, '2025-01-03 08:00:00')",
        // changed within the second of the last refresh's last value
        "UPDATE dbo.Lines SET Qty = -1, Changed = '2025-01-03 08:00:00' WHERE OrderId = 8\n"
        "DELETE FROM dbo.Items",
    };
    for (size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        if (!rounds[round].empty())
            Exec(server, rounds[round]);
        fs::remove(Log);
        const test::TRunResult run = Run(refresh);
        ASSERT_EQ(run.ExitCode, 0) << test::LogExcerpt(Log);
        const TStrings lines = test::LogLines(Log);
        if (round > 0) {
            EXPECT_TRUE(
                test::HasLineContaining(lines, "Refresh of Items by its rowversion: the rows whose rv >= 0x"))
                << test::LogExcerpt(Log);
            EXPECT_TRUE(test::HasLineContaining(
                lines, "Refresh of Lines by its RefreshColumn: the rows whose Changed >= "))
                << test::LogExcerpt(Log);
            EXPECT_TRUE(test::HasLineContaining(lines, " deleted, in ")) << test::LogExcerpt(Log);
            EXPECT_TRUE(test::HasLineContaining(lines, "Refresh of Notes: 19 rows copied whole, in "))
                << "Notes has neither a rowversion nor the RefreshColumn" << test::LogExcerpt(Log);
        }
        fs::remove(Fresh);
        ASSERT_EQ(Run(Session(server, "Replace", Fresh)).ExitCode, 0) << test::LogExcerpt(Log);
        for (const char* table : {"Items", "Lines", "Notes"})
            EXPECT_EQ(TableRows(Target, table), TableRows(Fresh, table)) << table;
    }
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Items"), (TRows{{"0"}}));
    EXPECT_EQ(SqliteRows(Target, "select dest_table, change_column from zandolin_refresh_state order by 1"),
              (TRows{{"Items", "rv"}, {"Lines", "Changed"}, {"Notes", ""}}))
        << "Notes, copied whole, keeps its columns for the check of the next run";
    EXPECT_EQ(test::SqliteIndexes(Target, "Items"), test::SqliteIndexes(Fresh, "Items"));
}

// With Change Tracking on at the source a refresh reads only what changed since its last version:
// the changed rows joined to the changes, and the keys deleted; never every key of the table (the
// server fails such a read of Items). Rounds of updates, inserts, deletes, new keys (Lines has a key
// of two columns and a RefreshColumn, which Change Tracking goes before) and a transaction open
// across a refresh each end equal to a fresh full copy. A last version older than the oldest change
// the source keeps (tracking turned off and on) makes a whole copy, logged.
TEST_F(RefreshTest, ByChangeTrackingOnlyTheChangesAreReadAndEachRefreshEqualsAFreshFullCopy) {
    test::TestSqlServer server(
        test::FixtureText{Fixture(300) + "ALTER DATABASE Current SET CHANGE_TRACKING = ON\nGO\n"
                                         "ALTER TABLE dbo.Items ENABLE CHANGE_TRACKING\n"
                                         "ALTER TABLE dbo.Lines ENABLE CHANGE_TRACKING\nGO\n"},
        std::vector<std::string>{"--fail-statement", "1", "--fail-match", "from [dbo] . [Items] order by",
                                 "--fail-text", "every key of Items was read"});
    const std::string refresh = Session(server, "Refresh", Target, "Items,Lines");
    struct TRound {
        std::string Changes;
        std::string Expected;        // a log line
        std::string OpenAcross = {}; // changed by a transaction committed after the refresh
    };
    const std::vector<TRound> rounds = {
        {"", "Refresh of Items: no state of an earlier refresh, so it is copied whole."},
        {"UPDATE dbo.Items SET Name = Name + N'*' WHERE Id % 7 = 0\n"
         "DELETE FROM dbo.Items WHERE Id % 11 = 0\n"
         "INSERT INTO dbo.Items (Id, Name, Price) VALUES (1001, N'New', 1.5), (1002, NULL, NULL)\n"
         "UPDATE dbo.Lines SET Qty = Qty + 100 WHERE LineNo = 1\nDELETE FROM dbo.Lines WHERE OrderId = 5",
         "Refresh of Items by Change Tracking: the changes since version 0 (the source is at version 5), and "
         "deletes of the source."},
        {"UPDATE dbo.Items SET Id = Id + 5000 WHERE Id IN (1, 2, 3)\n"
         "UPDATE dbo.Lines SET LineNo = 9 WHERE OrderId = 7 AND LineNo = 0\n"
         "INSERT INTO dbo.Lines VALUES (999, 1, 1, '2025-01-03 08:00:00')",
         "Refresh of Lines by Change Tracking: the changes since version 5 (the source is at version 8), and "
         "deletes of the source.",
         "UPDATE dbo.Items SET Name = N'late' WHERE Id = 4\nDELETE FROM dbo.Lines WHERE OrderId = 9"},
        {"UPDATE dbo.Items SET Price = 0 WHERE Id = 5",
         "Refresh of Items by Change Tracking: the changes since version 8 (the source is at version 10)"},
        // changed while its changes were not tracked
        {"ALTER TABLE dbo.Items DISABLE CHANGE_TRACKING\nUPDATE dbo.Items SET Price = 1 WHERE Id = 6\n"
         "UPDATE dbo.Lines SET Qty = 0 WHERE OrderId = 1\nALTER TABLE dbo.Items ENABLE CHANGE_TRACKING",
         "Refresh of Items: its last refresh read up to version 10 of the source's Change Tracking, older "
         "than the oldest change it still keeps (version 11), so it is copied whole."},
    };
    std::unique_ptr<TUniConnection> open;
    for (size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        if (!rounds[round].Changes.empty())
            Exec(server, rounds[round].Changes);
        if (!rounds[round].OpenAcross.empty()) {
            open = test::SqlServerConnection(server);
            open->Connect();
            open->ExecSQL("BEGIN TRAN\n" + rounds[round].OpenAcross);
        }
        fs::remove(Log);
        ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
        EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log), rounds[round].Expected))
            << test::LogExcerpt(Log);
        fs::remove(Fresh);
        ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Items,Lines")).ExitCode, 0) << test::LogExcerpt(Log);
        for (const char* table : {"Items", "Lines"})
            EXPECT_EQ(TableRows(Target, table), TableRows(Fresh, table)) << table;
        if (open) {
            open->ExecSQL("COMMIT");
            open.reset();
        }
    }
    // A state edited by hand is no version: it never reaches the statement.
    test::SqliteExec(Target, "update zandolin_refresh_state set last_value = '0) as x; drop table y --' "
                             "where dest_table = 'Lines'");
    fs::remove(Log);
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "Refresh of Lines: its state holds no version of the "
                                        "source's Change Tracking"))
        << test::LogExcerpt(Log);
    EXPECT_EQ(TableRows(Target, "Lines"), TableRows(Fresh, "Lines"));
    EXPECT_EQ(SqliteRows(Target, "select Name from Items where Id = 4"), (TRows{{"late"}}));
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Lines where OrderId = 9"), (TRows{{"0"}}));
    EXPECT_EQ(SqliteRows(Target, "select dest_table, change_column from zandolin_refresh_state order by 1"),
              (TRows{{"Items", "(Change Tracking)"}, {"Lines", "(Change Tracking)"}}));
}

// A source database restored from an older copy (here: another server of the same name and
// database, which changed less) gives lower marks than the file's last refresh read; read from the
// stored mark, its changes would all be missed. The table is copied whole, logged, by rowversion and
// by Change Tracking alike.
TEST_F(RefreshTest, ASourceBehindTheLastRefreshIsCopiedWhole) {
    const std::string tracked = "ALTER DATABASE Current SET CHANGE_TRACKING = ON\nGO\n"
                                "ALTER TABLE dbo.Lines ENABLE CHANGE_TRACKING\nGO\n";
    {
        test::TestSqlServer later(test::FixtureText{Fixture(50) + tracked});
        Exec(later, "UPDATE dbo.Items SET Name = N'later' WHERE Id <= 10\n"
                    "UPDATE dbo.Lines SET Qty = 0 WHERE OrderId <= 10\nUPDATE dbo.Lines SET Qty = 1 WHERE "
                    "OrderId <= 10");
        ASSERT_EQ(Run(Session(later, "Refresh", Target, "Items,Lines")).ExitCode, 0) << test::LogExcerpt(Log);
    }
    test::TestSqlServer restored(test::FixtureText{Fixture(50) + tracked});
    Exec(restored,
         "UPDATE dbo.Items SET Name = N'restored' WHERE Id = 20\nDELETE FROM dbo.Lines WHERE OrderId = 20");
    fs::remove(Log);
    ASSERT_EQ(Run(Session(restored, "Refresh", Target, "Items,Lines")).ExitCode, 0) << test::LogExcerpt(Log);
    const TStrings lines = test::LogLines(Log);
    EXPECT_TRUE(test::HasLineContaining(lines, "Refresh of Items: its last refresh read up to rowversion 0x"))
        << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(lines,
                                        "Refresh of Lines: its last refresh read up to version 2 of the "
                                        "source's Change Tracking, which is now at version 1"))
        << test::LogExcerpt(Log);
    ASSERT_EQ(Run(Session(restored, "Replace", Fresh, "Items,Lines")).ExitCode, 0) << test::LogExcerpt(Log);
    for (const char* table : {"Items", "Lines"})
        EXPECT_EQ(TableRows(Target, table), TableRows(Fresh, table)) << table;
}

// Change Tracking keeps the changes by the source's primary key: a refresh by another key (the
// session's UpdateKey) could not match its deleted keys, so it takes the rowversion, logged, and
// stays equal to a fresh copy.
TEST_F(RefreshTest, ARefreshByAnotherKeyThanThePrimaryKeyIsNotMadeByChangeTracking) {
    test::TestSqlServer server(test::FixtureText{Fixture(50) +
                                                 "ALTER DATABASE Current SET CHANGE_TRACKING = ON\nGO\n"
                                                 "ALTER TABLE dbo.Items ENABLE CHANGE_TRACKING\nGO\n"});
    const std::string refresh = Dir.File("by-name.uld");
    test::WriteCrLfFile(refresh, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                                 "SourceSchema=dbo\nSourceTable=Items\nDestTable=Items\nLoadType=Refresh\n"
                                 "UpdateKey=Name\n" +
                                     test::SourceDBSection(server) + test::TargetDBSection(Target));
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    Exec(server, "UPDATE dbo.Items SET Price = 0 WHERE Id = 3\nDELETE FROM dbo.Items WHERE Id = 4");
    fs::remove(Log);
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    const TStrings lines = test::LogLines(Log);
    EXPECT_TRUE(test::HasLineContaining(lines, "by its primary key (Id), which is not the key of the refresh "
                                               "(Name), so Change Tracking is not used."))
        << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(lines, "Refresh of Items by its rowversion"))
        << test::LogExcerpt(Log);
    ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Items")).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(TableRows(Target, "Items"), TableRows(Fresh, "Items"));
}

// Changes the source drops while a refresh reads them (its cleanup after the retention period; here
// tracking turned off and on) fail the refresh before it commits: the table keeps its last good
// rows, and the next run copies it whole.
TEST_F(RefreshTest, ChangesTheSourceDropsWhileARefreshReadsThemFailIt) {
    test::TestSqlServer server(test::FixtureText{Fixture(10000) +
                                                 "ALTER DATABASE Current SET CHANGE_TRACKING = ON\nGO\n"
                                                 "ALTER TABLE dbo.Items ENABLE CHANGE_TRACKING\nGO\n"},
                               std::vector<std::string>{"--packet-delay-ms", "50"});
    const std::string refresh = Session(server, "Refresh", Target, "Items");
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    const TRows lastGood = TableRows(Target, "Items");
    Exec(server, "UPDATE dbo.Items SET Name = N'changed' WHERE Id > 0");
    fs::remove(Log);
    test::TRunningZandolin running({"session=" + refresh, "logfile=" + Log});
    ASSERT_TRUE(running.WaitUntil([&] {
        return test::HasLineContaining(test::LogLines(Log), "Refresh of Items by Change Tracking");
    })) << test::LogExcerpt(Log);
    Exec(server,
         "ALTER TABLE dbo.Items DISABLE CHANGE_TRACKING\nALTER TABLE dbo.Items ENABLE CHANGE_TRACKING");
    ASSERT_TRUE(running.Running()) << "the refresh ended before the changes were dropped";
    EXPECT_EQ(running.Wait().ExitCode, 1);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "Refresh of Items: while its changes were read, the "
                                        "source's Change Tracking dropped changes after "
                                        "version 0 (its oldest kept is now 1),"))
        << test::LogExcerpt(Log);
    EXPECT_EQ(TableRows(Target, "Items"), lastGood);
    fs::remove(Log);
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log), "older than the oldest change it still keeps"))
        << test::LogExcerpt(Log);
    ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Items")).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(TableRows(Target, "Items"), TableRows(Fresh, "Items"));
}

// Keys of dates, times, decimals and binaries: the source's keys are compared in the form the table's
// values were written in, so the rows deleted at the source, or whose key changed, go.
TEST_F(RefreshTest, DeletesAreFoundForKeysOfEveryType) {
    test::TestSqlServer server(test::FixtureText{
        Fixture(1) +
        "CREATE TABLE dbo.Rates (Day date NOT NULL, At datetime NOT NULL, Amount decimal(10,2) NOT NULL,"
        " Code varbinary(4) NOT NULL, Note nvarchar(20) NULL, rv rowversion, PRIMARY KEY (Day, At, Amount, "
        "Code))\n"
        "GO\n" +
        Inserts("dbo.Rates (Day, At, Amount, Code, Note)", 40,
                [](int i) {
                    return fmt::format(
                        "('2025-03-{:02}', '2025-03-01 10:{:02}:00', {}.50, 0x{:04X}, N'rate {}')",
                        i % 28 + 1, i, i, i * 257, i);
                }) +
        "GO\n"});
    const std::string refresh = Session(server, "Refresh", Target, "Rates");
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    Exec(server, "DELETE FROM dbo.Rates WHERE Amount IN (3.50, 7.50, 11.50)\n"
                 "UPDATE dbo.Rates SET Amount = 99.99 WHERE Amount = 20.50\n"
                 "UPDATE dbo.Rates SET Code = 0xFFFF, Note = N'new code' WHERE Amount = 21.50");
    fs::remove(Log);
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "Refresh of Rates: 2 changed rows written, 5 deleted, in "))
        << test::LogExcerpt(Log);
    // Both changed rows have new keys: their old rows are among the deleted ones.
    EXPECT_TRUE(test::HasLine(test::LogLines(Log), "Rows updated: 0, inserted: 2, deleted: 5."))
        << test::LogExcerpt(Log);
    ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Rates")).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(TableRows(Target, "Rates"), TableRows(Fresh, "Rates"));
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Rates"), (TRows{{"37"}}));
}

// A transaction left open across a refresh changed rows before another connection changed others
// and committed: the refresh does not see the open one's rows, and its mark must stay below them
// (a rowversion is given when a row changes; a time is written then). After the commit the next
// refresh copies them, and the file equals a fresh copy.
TEST_F(RefreshTest, ATransactionOpenAcrossARefreshIsCopiedByTheNext) {
    test::TestSqlServer server(test::FixtureText{Fixture(50)});
    const std::string refresh = Session(server, "Refresh", Target, "Items,Lines");
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    auto open = test::SqlServerConnection(server);
    open->Connect();
    open->ExecSQL("BEGIN TRAN\n"
                  "UPDATE dbo.Items SET Name = N'late' WHERE Id = 1\n"
                  "UPDATE dbo.Lines SET Qty = -1, Changed = '2025-01-05 08:00:00' WHERE OrderId = 1");
    Exec(server, "UPDATE dbo.Items SET Name = N'early' WHERE Id = 2\n"
                 "UPDATE dbo.Lines SET Qty = -2, Changed = '2025-01-05 08:01:00' WHERE OrderId = 2");
    fs::remove(Log);
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "Refresh of Items by its rowversion: the rows whose rv >= 0x"))
        << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(
        test::LogLines(Log),
        "Refresh of Lines by its RefreshColumn: the rows whose Changed >= dateadd(second, -300, cast('2025"))
        << test::LogExcerpt(Log);
    open->ExecSQL("COMMIT");
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Items,Lines")).ExitCode, 0) << test::LogExcerpt(Log);
    for (const char* table : {"Items", "Lines"})
        EXPECT_EQ(TableRows(Target, table), TableRows(Fresh, table)) << table;
    EXPECT_EQ(SqliteRows(Target, "select Name from Items where Id <= 2 order by Id"),
              (TRows{{"late"}, {"early"}}));
}

// A server without MIN_ACTIVE_ROWVERSION(): the mark is the rowversion after @@DBTS, the changed rows
// are copied, and the log says that a transaction committing during the read may be missed.
TEST_F(RefreshTest, WithoutTheMinimumActiveRowVersionTheLogSaysWhatMayBeMissed) {
    test::TestSqlServer server(test::FixtureText{Fixture(50)},
                               std::vector<std::string>{"--fail-statement", "1", "--fail-match",
                                                        "min_active_rowversion", "--fail-error", "195",
                                                        "--fail-text",
                                                        "'min_active_rowversion' is not a recognized "
                                                        "built-in function name."});
    const std::string refresh = Session(server, "Refresh", Target, "Items");
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    Exec(server, "UPDATE dbo.Items SET Name = N'changed' WHERE Id % 5 = 0");
    fs::remove(Log);
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "Refresh of Items: the source cannot say which rowversions are still "
                                        "in open transactions (select min_active_rowversion(): "))
        << test::LogExcerpt(Log);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "the mark is read by \"select @@dbts\", so changes committed while "
                                        "the rows are read may be missed."))
        << test::LogExcerpt(Log);
    ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Items")).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(TableRows(Target, "Items"), TableRows(Fresh, "Items"));
}

// A table changed by hand since its last refresh is refused with the way out; taking it, the next
// refresh copies the table whole. A Replace keeps the table's indexes, triggers and the views on it.
TEST_F(RefreshTest, ATableChangedByHandIsRefusedAndAReplaceKeepsWhatHangsOnTheTable) {
    test::TestSqlServer server(test::FixtureText{Fixture(50)});
    const std::string refresh = Session(server, "Refresh", Target, "Items");
    ASSERT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(SqliteRows(Target, "select session from zandolin_refresh_state"), (TRows{{refresh}}))
        << "the state names the session that keeps the table";
    test::SqliteExec(Target, "ALTER TABLE Items ADD COLUMN Note text");
    const test::TRunResult refused = Run(refresh);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log),
                                        "Refresh of Items: the table was changed since its "
                                        "last refresh"))
        << test::LogExcerpt(Log);
    test::SqliteExec(Target, "delete from zandolin_refresh_state where dest_table = 'Items'");
    EXPECT_EQ(Run(refresh).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(SqliteRows(Target, "select count(*), count(Note) from Items"), (TRows{{"50", "0"}}));

    test::SqliteExec(
        Target, "CREATE TABLE Audit (n integer);"
                "CREATE TRIGGER ItemsAudit AFTER DELETE ON Items BEGIN INSERT INTO Audit VALUES (1); END;"
                "CREATE VIEW Cheap AS SELECT Id FROM Items WHERE Price < 10");
    const TStrings indexes = test::SqliteIndexes(Target, "Items");
    Exec(server, "UPDATE dbo.Items SET Price = 1 WHERE Id > 45");
    EXPECT_EQ(Run(Session(server, "Replace", Target, "Items")).ExitCode, 0) << test::LogExcerpt(Log);
    EXPECT_EQ(SqliteRows(Target, "select count(*) from Cheap"), (TRows{{"14"}}));
    EXPECT_EQ(test::SqliteIndexes(Target, "Items"), indexes);
    EXPECT_EQ(SqliteRows(Target,
                         "select name from sqlite_master where type = 'trigger' or name like 'zandolin_s%'"),
              (TRows{{"ItemsAudit"}}));
    EXPECT_EQ(SqliteRows(Target, "select count(*) from zandolin_refresh_state"), (TRows{{"0"}}))
        << "after a Replace the next refresh starts whole";
}

// Killed at a random moment while it loads, a Replace and a Refresh (by rowversion, by Change
// Tracking) leave the table as the last good run left it, whole and readable; the next run is right.
// The moments fall within the first half of the time a whole copy took (a refresh of half the rows
// takes about that long).
TEST_F(RefreshTest, AKilledRunLeavesTheLastGoodTable) {
    const char* seedText = std::getenv("ZANDOLIN_KILL_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::stoul(seedText)) : std::random_device{}();
    SCOPED_TRACE(fmt::format("ZANDOLIN_KILL_SEED={}", seed));
    std::mt19937 random(seed);
    test::TestSqlServer server(test::FixtureText{Fixture(20000)},
                               std::vector<std::string>{"--packet-delay-ms", "30"});
    struct TWay {
        std::string LoadType;
        std::vector<std::string> Before; // batches that set up the source
    };
    const std::vector<TWay> ways = {{"Replace", {}},
                                    {"Refresh", {}},
                                    {"Refresh",
                                     {"ALTER DATABASE Current SET CHANGE_TRACKING = ON",
                                      "ALTER TABLE dbo.Items ENABLE CHANGE_TRACKING"}}};
    for (size_t way = 0; way < ways.size(); ++way) {
        const std::string& loadType = ways[way].LoadType;
        SCOPED_TRACE(ways[way].LoadType + (ways[way].Before.empty() ? "" : " by Change Tracking"));
        for (const std::string& batch : ways[way].Before)
            Exec(server, batch);
        fs::remove(Target);
        const std::string session = Session(server, loadType, Target, "Items");
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(Run(session).ExitCode, 0) << test::LogExcerpt(Log);
        const auto wholeCopyMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count();
        const TRows lastGood = TableRows(Target, "Items");
        Exec(server, fmt::format("UPDATE dbo.Items SET Name = N'{}' + Name WHERE Id % 2 = 0\n"
                                 "DELETE FROM dbo.Items WHERE Id % 10 = {}",
                                 way, 2 * way + 1));
        for (int kill = 0; kill < 3; ++kill) {
            const auto afterMs =
                std::uniform_int_distribution<int64_t>(wholeCopyMs / 20, wholeCopyMs / 2)(random);
            SCOPED_TRACE(fmt::format("killed after {} ms of {} ms", afterMs, wholeCopyMs));
            test::TRunningZandolin running({"session=" + session, "logfile=" + Log});
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            ASSERT_TRUE(running.Running()) << "the run ended before it could be killed";
            running.Kill(SIGKILL);
            running.Wait();
            EXPECT_EQ(test::IntegrityAfterReopen(Target), "ok");
            EXPECT_EQ(TableRows(Target, "Items"), lastGood);
        }
        fs::remove(Log);
        ASSERT_EQ(Run(session).ExitCode, 0) << test::LogExcerpt(Log);
        if (!ways[way].Before.empty()) {
            EXPECT_TRUE(test::HasLineContaining(test::LogLines(Log), "Refresh of Items by Change Tracking"))
                << test::LogExcerpt(Log);
        }
        fs::remove(Fresh);
        ASSERT_EQ(Run(Session(server, "Replace", Fresh, "Items")).ExitCode, 0) << test::LogExcerpt(Log);
        EXPECT_EQ(TableRows(Target, "Items"), TableRows(Fresh, "Items"));
    }
}

} // namespace
} // namespace zandolin
