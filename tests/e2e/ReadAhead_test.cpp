// A batch that reads its tables ahead on several connections, through the program and the test SQL
// Server: the log, the rejected-row files, the exit code and the destination are those of the same
// batch read one table at a time, whether tables convert, reject rows up to and past the error
// limit, name a table that is not there, go into one table together, fail their select on the
// server (read ahead, the failure is reported at the table's turn), or lose their connection in the
// middle.
#include "e2e/E2ETestSupport.h"
#include "platform/uni/UniTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using test::TRows;
using test::TStrings;

struct TOutcome {
    int ExitCode = -1;
    TStrings Log;
    TRows Tables;                                // each table's name, then its rows
    std::map<std::string, std::string> BadFiles; // by file name
};

// Rows whose Id is a multiple of 5 break the CHECK of the existing destination tables.
const char* const Fixture =
    "CREATE TABLE dbo.Alpha (Id int NOT NULL PRIMARY KEY, Name nvarchar(30) NULL)\n"
    "GENERATE 400 ROWS INTO dbo.Alpha (Id = ROW, Name = N'a{row}' NULL EVERY 6)\n"
    "CREATE TABLE dbo.Rejects (Id int NOT NULL, Note varchar(20) NULL)\n"
    "GENERATE 12 ROWS INTO dbo.Rejects (Id = ROW, Note = 'r{row}')\n"
    "CREATE TABLE dbo.Limited (Id int NOT NULL, Note varchar(20) NULL)\n"
    "GENERATE 300 ROWS INTO dbo.Limited (Id = ROW, Note = 'l{row}')\n"
    "CREATE TABLE dbo.Empty (Id int NULL)\n"
    "CREATE TABLE dbo.Gamma (Stamp datetime2(3) NOT NULL, Amount decimal(9,2) NULL)\n"
    "GENERATE 250 ROWS INTO dbo.Gamma (Stamp = '2024-01-1{row%10} 10:00:{row%60:02}.5', "
    "Amount = '{row}.25' NULL EVERY 9)\n"
    // a sample of its first rows reads, its select fails on the server: day 00 cannot be converted
    "CREATE TABLE dbo.Broken (Stamp datetime2(3) NOT NULL)\n"
    "GENERATE 40 ROWS INTO dbo.Broken (Stamp = '2024-01-{row%28:02} 10:00:00')\n";

class ReadAheadTest : public testing::Test {
protected:
    std::string Session(const test::TestSqlServer& server, std::string_view load) const {
        const std::string path = Dir.File("batch.ula");
        test::WriteCrLfFile(
            path, "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
                  "SourceSchema=dbo\nLoadType=Append\nErrorsToAllow=4\n"
                  "TableMaps=-1;Alpha;To Be Created|-1;Rejects;Rejects|-1;Gone;To Be Created|"
                  "-1;Limited;Limited|-1;Broken;To Be Created|-1;Empty;To Be Created|"
                  "-1;Gamma;To Be Created\n" +
                      std::string(load) + test::SourceDBSection(server) + test::TargetDBSection(Target));
        return path;
    }

    TOutcome Run(const std::string& session, const TStrings& extra = {}) const {
        fs::remove(Target);
        fs::remove(Log);
        fs::remove_all(BadFolder());
        test::SqliteExec(Target, "create table Rejects (Id integer check (Id % 5 <> 0), Note text)");
        test::SqliteExec(Target, "create table Limited (Id integer check (Id % 5 <> 0), Note text)");
        TStrings arguments = {"session=" + session, "logfile=" + Log};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        TOutcome outcome;
        outcome.ExitCode = test::RunZandolin(arguments).ExitCode;
        outcome.Log = test::LogLinesOfRun(Log);
        outcome.Tables = test::AllTableRows(Target);
        if (fs::exists(BadFolder()))
            for (const auto& entry : fs::recursive_directory_iterator(BadFolder()))
                if (entry.is_regular_file())
                    outcome.BadFiles[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        return outcome;
    }

    static std::string BadFolder() { return std::string(std::getenv("HOME")) + "/Zandolin"; }

    static void ExpectSame(const TOutcome& ahead, const TOutcome& serial) {
        EXPECT_EQ(ahead.ExitCode, serial.ExitCode);
        EXPECT_EQ(ahead.Log, serial.Log);
        EXPECT_TRUE(ahead.Tables == serial.Tables) << "the destination files differ";
        EXPECT_EQ(ahead.BadFiles, serial.BadFiles);
    }

    test::TTempDir Dir;
    std::string Target = Dir.File("target.sqlite");
    std::string Log = Dir.File("run.log");
};

TEST_F(ReadAheadTest, ABatchReadAheadLogsRejectsAndWritesWhatItWritesOneTableAtATime) {
    test::TestSqlServer server(test::FixtureText{Fixture});
    const TOutcome serial = Run(Session(server, "SourceConnections=1\n"));
    ASSERT_EQ(serial.ExitCode, 1) << "Gone fails, Limited passes the error limit";
    ASSERT_EQ(serial.BadFiles.size(), 2u);
    ASSERT_TRUE(test::HasLineContaining(serial.Log, "Table dbo.Gone not found"))
        << ::testing::PrintToString(serial.Log);
    ASSERT_TRUE(test::HasLineContaining(serial.Log, "Run sql error: select [Stamp] from [dbo].[Broken]"))
        << ::testing::PrintToString(serial.Log);
    ASSERT_TRUE(test::HasLineContaining(serial.Log, "Maxinum error count (4) exceeded."));

    SCOPED_TRACE("four tables at once, from the session");
    ExpectSame(Run(Session(server, "SourceConnections=4\n")), serial);
    SCOPED_TRACE("two at once, from the command line over the session's setting");
    ExpectSame(Run(Session(server, "SourceConnections=1\n"), {"source_connections=2"}), serial);
}

// Similar tables into one: the later tables share the first one's writer and rejected-row file.
TEST_F(ReadAheadTest, SimilarTablesIntoOneTableReadAheadWriteWhatTheyWriteOneTableAtATime) {
    test::TestSqlServer server(test::FixtureText{Fixture});
    const auto session = [&](std::string_view readers) {
        const std::string path = Dir.File("similar.uls");
        test::WriteCrLfFile(path, "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\n"
                                  "SourceSchema=dbo\nSelectedItems=Rejects,Gone,Limited,Rejects\n"
                                  "DestTable=Limited\nLoadType=Append\nErrorsToAllow=4\n" +
                                      std::string(readers) + test::SourceDBSection(server) +
                                      test::TargetDBSection(Target));
        return path;
    };
    const TOutcome serial = Run(session("SourceConnections=1\n"));
    ASSERT_EQ(serial.ExitCode, 1);
    ASSERT_EQ(serial.BadFiles.size(), 1u);
    ExpectSame(Run(session("SourceConnections=3\n")), serial);
}

// Each table longer than 350 rows loses its connection there: one read ahead loses its own.
TEST_F(ReadAheadTest, ALostConnectionFailsTheSameTableAtTheSameRow) {
    test::TestSqlServer server(test::FixtureText{Fixture},
                               std::vector<std::string>{"--drop-after-rows", "350"});
    const TOutcome serial = Run(Session(server, "SourceConnections=1\n"));
    ASSERT_EQ(serial.ExitCode, 1);
    ExpectSame(Run(Session(server, "")), serial);
}

} // namespace
} // namespace zandolin
