/*
 * Tests that drive TConvertSessionExecutor over sessions loaded from files, with SQLite as both
 * source and target. Each test loads a session through the factory, and Run hands it to the
 * executor together with the recording outputer. The test then checks four results: the log lines
 * read back from the outputer's file, the calls the batch outputer received, the row counts in the
 * target, and the executor's succeeded, failed and total figures. The executor and outputer belong
 * to the fixture, so the runs within one test share them.
 */
#include "base/UStrUtil.h"
#include "base/UTextFile.h"
#include "execute/UBatchOutputer.h"
#include "execute/UConvertSessionExecutor.h"
#include "execute/UConvertStatus.h"
#include "execute/ULogConvertOutputer.h"
#include "session/SessionTestSupport.h"
#include "session/UConvertSession.h"
#include "session/UNItemDestSetOptions.h"
#include "session/USchemaContainOptions.h"

#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using Strings = std::vector<std::string>;

// The outputer of a run without a window, with a hook into its progress events.
class TRecordingOutputer : public TLogConvertOutputer {
public:
    // Each start event bumps Starts, so during a pair OnProgress receives the 1-based number of
    // the pair in progress; the stop test uses it to single out the second pair.
    void HandleStart() override { ++Starts; }
    // With no hook set, progress events are ignored; otherwise the hook gets the pair number and
    // the rows converted so far in the current status.
    void HandleProgress() override {
        if (OnProgress)
            OnProgress(Starts, CurrentStatus().ConvertedRows);
    }
    int Starts = 0;
    std::function<void(int item, int64_t rows)> OnProgress;
};

// Remembers what the per-pair display was told.
class TRecordingBatchOutputer : public TBatchOutputer {
public:
    // Each display call is stored as "<kind> <value>" (e.g. "records 2"), so a test can compare
    // the exact order of the steps.
    void SetSourceItem(std::string_view name) override { Calls.push_back("source " + std::string(name)); }
    void SetStatus(std::string_view status) override { Calls.push_back("status " + std::string(status)); }
    void SetRecords(int64_t count) override { Calls.push_back("records " + std::to_string(count)); }
    void SetDestItem(std::string_view name) override { Calls.push_back("dest " + std::string(name)); }
    void Clear() override { Calls.push_back("clear"); }
    void SetItemCount(int count) override { Calls.push_back("items " + std::to_string(count)); }
    void Finish(int64_t total) override { Calls.push_back("finish " + std::to_string(total)); }
    // Messages are not recorded, so Calls holds only the per-pair display steps.
    void ShowMessage(std::string_view) override {}
    Strings Calls;
};

class ConvertSessionExecutorTest : public test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Source a has 2 rows, b has 3 and c has 1; the expected target counts and totals below
        // are built from these.
        UseSqliteSource({"create table a (x integer, y text)", "insert into a values (1, 'one'), (2, 'two')",
                         "create table b (x integer)", "insert into b values (1), (2), (3)",
                         "create table c (x integer)", "insert into c values (7)"});
        // The log goes to a file so that LogLines can read back what the run wrote.
        Outputer.FileName = File("run.log");
    }

    // A batch session of the tables in this order, every destination created on the way.
    std::unique_ptr<TConvertSession> BatchSession(const Strings& tables,
                                                  std::string_view loadType = "Replace",
                                                  std::string_view moreKeys = "") {
        std::string maps;
        for (const std::string& table : tables)
            maps += (maps.empty() ? "" : "|") + ("-1;" + table + ";To Be Created");
        const std::string path = File("batch.ula");
        // moreKeys is appended verbatim after TableMaps, so a caller adds keys such as
        // SourceConnections or FieldsMaps and must end each one with "\r\n".
        WriteFile(path, fmt::format("[Load]\r\nConvertType=TableSetToTableSet\r\nSourceType=TableSet\r\n"
                                    "DestType=TableSet\r\nLoadType={}\r\nTableMaps={}\r\n{}",
                                    loadType, maps, moreKeys));
        return Factory.LoadSession(path);
    }

    bool Run(TConvertSession& session) {
        // The same executor and outputer are reused on every call, which is how the struct-only
        // test runs two sessions through one executor.
        Executor.SetSession(&session);
        Executor.SetOutputer(&Outputer);
        return Executor.Execute();
    }

    // The lines of the run's log, without their time stamps.
    Strings LogLines() const {
        Strings lines;
        // Line endings are normalised to "\n" before splitting, and empty lines are dropped; each
        // line that is kept keeps only the text after "] ".
        for (const std::string& line :
             SplitText(ReplaceAll(ReadTextFile(Outputer.FileName), "\r\n", "\n"), '\n'))
            if (!line.empty())
                lines.push_back(TextAfter(line, "] "));
        return lines;
    }
    static Strings Tail(const Strings& lines, size_t count) {
        // min keeps the start inside the vector: for a 3-line log, Tail(lines, 8) returns all 3
        // lines.
        return Strings(lines.end() - static_cast<ptrdiff_t>(std::min(count, lines.size())), lines.end());
    }

    int64_t TargetCount(std::string_view table) {
        // Text that cannot be parsed becomes -1, which tells it apart from the 0 of an empty
        // table.
        return StrToInt64Def(
            test::ScalarText(Target->Connection(), "select count(*) from [" + std::string(table) + "]"), -1);
    }

    TDBToDBSessionObjectFactory Factory;
    TRecordingOutputer Outputer;
    TConvertSessionExecutor Executor;
};

TEST_F(ConvertSessionExecutorTest, OnePairReportsNoBatchSummary) {
    const std::string path = File("one.uld");
    Target->Exec({"create table d (x integer, y text)"});
    WriteFile(path, "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                    "SourceTable=a\r\nDestTable=d\r\nLoadType=0\r\nDestFields=x;;;|y;;;\r\n");
    auto session = Factory.LoadSession(path);
    ASSERT_TRUE(Run(*session));
    const Strings lines = LogLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Start Convert");
    // The third-last line is the pair's summary; the "00:00:0" prefix also requires an elapsed
    // time under ten seconds.
    EXPECT_TRUE(lines[lines.size() - 3].starts_with("2 records    Elapsed: 00:00:0"))
        << lines[lines.size() - 3];
    EXPECT_EQ(Tail(lines, 2), (Strings{"Total Convert Records: 2", "End Convert"}));
    EXPECT_EQ(TargetCount("d"), 2);
    EXPECT_EQ(Executor.GetSucceededItems().Count(), 1);
}

TEST_F(ConvertSessionExecutorTest, FailedPairIsReportedAndTheRunGoesOn) {
    TRecordingBatchOutputer batch;
    Executor.SetBatchOutputer(&batch);
    // "missing" is not a source table, so the middle pair fails while a and c are still converted.
    auto session = BatchSession({"a", "missing", "c"});
    ASSERT_TRUE(Run(*session));

    const Strings lines = LogLines();
    auto failure = std::find(lines.begin(), lines.end(), "Convert Failed");
    ASSERT_NE(failure, lines.end());
    EXPECT_EQ(*(failure + 1), "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(1) Exception");
    EXPECT_EQ(*(failure + 3),
              "The item could not be prepared (its tables or columns could not be read or made): "
              "nothing of it was converted.")
        << "after the developer's place and the message, what it means to the user";
    // The total of 3 records is a's 2 plus c's 1; the failed pair still counts among the 3
    // converted tables.
    EXPECT_EQ(Tail(lines, 8), (Strings{"Total Convert Records: 3", "End Convert", "Total 3 tables",
                                       "Converted 3 tables", "Succeeded 2 tables", "Failed (partly) 1 tables",
                                       "Failed (partly) tables:", "missing"}));
    EXPECT_EQ(TargetCount("a"), 2);
    EXPECT_EQ(TargetCount("c"), 1);
    EXPECT_EQ(batch.Calls.front(), "clear");
    EXPECT_EQ(batch.Calls[1], "items 3");
    // Each pair shows source, status, records and dest, in that order; calls 2 to 5 belong to pair
    // a.
    EXPECT_EQ(Strings(batch.Calls.begin() + 2, batch.Calls.begin() + 6),
              (Strings{"source a", "status Success", "records 2", "dest a"}));
    // Call 6 is "source missing" and call 7 is its status; because no records call follows a
    // failed pair, the dest call comes at index 8.
    EXPECT_EQ(batch.Calls[7], "status Failed") << "no records for a failed pair";
    EXPECT_EQ(batch.Calls[8].substr(0, 5), "dest ");
    EXPECT_EQ(batch.Calls.back(), "finish 3");
}

// Read ahead or not: the tables read ahead of a stopped pair end with the run.
TEST_F(ConvertSessionExecutorTest, StopEndsTheRunAfterThePairInProgress) {
    UseSqliteSource({"create table t1 (x integer)", "create table t2 (x integer)",
                     "create table t3 (x integer)", "create table t4 (x integer)",
                     "create table t5 (x integer)", "insert into t2 values (1), (2), (3)"});
    // Only t2 has rows, so the stop comes while the second pair has converted its first row.
    Outputer.OnProgress = [this](int item, int64_t rows) {
        if (item == 2 && rows == 1)
            Executor.Stop();
    };
    // The run is done with one and with four source connections, so that reading ahead cannot
    // change the outcome.
    for (const char* readers : {"SourceConnections=1\r\n", "SourceConnections=4\r\n"}) {
        SCOPED_TRACE(readers);
        // The log and the start counter are reset so that each round's lines and pair numbers
        // begin from scratch.
        std::filesystem::remove(Outputer.FileName);
        Outputer.Starts = 0;
        auto session = BatchSession({"t1", "t2", "t3", "t4", "t5"}, "Replace", readers);
        ASSERT_TRUE(Run(*session));
        const Strings lines = LogLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Stopped"), lines.end());
        // Two tables count as converted: t1 succeeded and t2 was stopped partway; t3 to t5 were
        // never started.
        EXPECT_EQ(Tail(lines, 6), (Strings{"Total 5 tables", "Converted 2 tables", "Succeeded 1 tables",
                                           "Failed (partly) 1 tables", "Failed (partly) tables:",
                                           "DB: " + File("source.db") + ", Table: t2"}))
            << "the second pair is partly converted";
        EXPECT_EQ(TargetCount("t2"), 0) << "a stopped Replace leaves the table as it was";
        // t3 is not even created in the target, which shows that no pair after the stopped one
        // began.
        EXPECT_EQ(
            test::ScalarText(Target->Connection(), "select count(*) from sqlite_master where name = 't3'"),
            "0");
    }
}

TEST_F(ConvertSessionExecutorTest, FailedRowsMakeThePairPartly) {
    Target->Exec({"create table b (x integer check (x < 3))"});
    // The check constraint rejects x = 3, so 2 of b's 3 rows arrive and the pair counts as failed.
    auto session = BatchSession({"b"}, "Append", "FieldsMaps=b=-1;x;x;;0\r\n");
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(Executor.GetFailedItems().Count(), 1);
    EXPECT_EQ(Executor.GetTotalRecords(), 2);
    EXPECT_EQ(TargetCount("b"), 2);
}

TEST_F(ConvertSessionExecutorTest, IndexThatCannotBeMadeMakesThePairPartly) {
    UseSqliteSource({"create table d (x integer)", "create index ix on d (x)", "insert into d values (1)"});
    // The index copied from the source would be named ix_d, and a table of that name already
    // exists, so making it fails after the rows are written.
    Target->Exec({"create table ix_d (y integer)"}); // takes the name the index would get
    auto session = BatchSession({"d"});
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(Executor.GetFailedItems().Count(), 1);
    EXPECT_EQ(TargetCount("d"), 1);
    const Strings lines = LogLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               // The index failure is logged from the after-convert step of pair
                               // 0.
                               return line.starts_with("ConvertSession.AfterConvertOne(0): ");
                           }),
              lines.end());
}

TEST_F(ConvertSessionExecutorTest, TableThatCannotBeCreatedFailsWithTheReason) {
    // An index named a already exists, so creating table a fails; c is still converted.
    Target->Exec({"create table z (x integer)", "create index a on z (x)"}); // the name table a needs
    auto session = BatchSession({"a", "c"});
    ASSERT_TRUE(Run(*session));
    EXPECT_EQ(Executor.GetFailedItems().Count(), 1);
    EXPECT_EQ(TargetCount("c"), 1);
    const Strings lines = LogLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find("there is already an index named a") != std::string::npos;
                           }),
              lines.end());
}

TEST_F(ConvertSessionExecutorTest, StructOnlyPairsCreateTablesAndCountNoRecords) {
    // The executor lives across runs on a wizard page: a pair that moves no rows must not count the
    // rows of the pair converted before it.
    auto loading = BatchSession({"b"});
    ASSERT_TRUE(Run(*loading));
    EXPECT_EQ(Executor.GetTotalRecords(), 3);

    // With the Struct Only load type, the tables are created, but no rows are moved and the record
    // total is reset to 0.
    auto structOnly = BatchSession({"a", "c"}, "Struct Only");
    ASSERT_TRUE(Run(*structOnly));
    EXPECT_EQ(Executor.GetTotalRecords(), 0);
    EXPECT_EQ(Executor.GetSucceededItems().Count(), 2);
    EXPECT_EQ(TargetCount("a"), 0);
    EXPECT_EQ(TargetCount("c"), 0);
}

TEST_F(ConvertSessionExecutorTest, FailureOutsideThePairsEndsTheRun) {
    auto session = BatchSession({"a"});
    // A plain TOutputer is not a conversion outputer, so Execute fails before any pair runs,
    // returns false and writes the cast error to the plain log.
    struct TPlainOutputer : TOutputer {
        void Attach() override {}
    } plain; // not an outputer of conversions
    plain.FileName = File("plain.log");
    Executor.SetSession(session.get());
    Executor.SetOutputer(&plain);
    EXPECT_FALSE(Executor.Execute());
    EXPECT_NE(ReadTextFile(plain.FileName).find("Cast Error: TOutputer to TConvertOutputer"),
              std::string::npos);
}

} // namespace
} // namespace zandolin
