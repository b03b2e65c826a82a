/*
 * Runs whole conversions through the grid data converter and checks their results. The fixture
 * builds SQLite source and destination files in a temporary folder and registers the conversion
 * classes once per suite. It captures log lines from debug level and deletes the rejected-row file
 * before and after each test. Each test fills the source, picks the destination table and load
 * type, and calls Execute. It then checks the status counters, the callbacks fired on the status,
 * the destination rows, the captured log and the rejected-row file. Two more tests run against a
 * test SQL Server that holds ten million numbers: one where the server drops the connection
 * partway through, and one that repeats three endings with and without the fetch thread.
 */
#include "base/UFolders.h"
#include "base/ULog.h"
#include "engine/ConverterTestSupport.h"
#include "engine/UBadFileCreator.h"
#include "engine/UFilterDataReader.h"
#include "engine/URowFetcher.h"
#include "engine/UUniDBReader.h"
#include "execute/ULogConvertOutputer.h"
#include "platform/uni/UniTestSupport.h"
#include "support/TestCapture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zandolin {
namespace {

using test::TCaptureAppender;

namespace fs = std::filesystem;

// Binary mode keeps the byte-order mark and the CRLF line ends exactly as written, so the
// rejected-row and outputer checks can compare bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A SQLite source file and a SQLite destination file with the conversion between them.
class TGridDataConverterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterConversionClasses(); }

    // The source columns are text, so a non-numeric ID such as 'x' reaches the writer and fails
    // when bound to the integer ID. A NULL Name gets past binding and fails only at write, on the
    // not-null constraint. Ordering by rowid keeps the rows in insertion order.
    void SetUp() override {
        Source = test::SqliteSide(Dir.File("source.db"));
        Dest = test::SqliteSide(Dir.File("dest.db"));
        Source->Exec({"create table src (ID text, Name text)"});
        Dest->Exec({"create table t (ID integer, Name varchar(20) not null)"});
        Conversion = std::make_unique<test::TConversion>(*Source, *Dest);
        Conversion->FromQuery("select ID, Name from src order by rowid");
        // The appender is removed again in TearDown; otherwise it would stay registered on the
        // logger after the fixture is gone.
        TLog::GetLogger().AddAppender(&Log);
        // Deleting any leftover file means the checks on the rejected-row file see only what this
        // test produced.
        fs::remove(BadFile());
    }
    void TearDown() override {
        TLog::GetLogger().RemoveAppender(&Log);
        fs::remove(BadFile());
    }

    // A query source has no table name: its rejected-row file is "_bad.csv".
    // Named after the destination table.
    std::string BadFile() const {
        // The folder under the documents folder comes from the destination database file, and the
        // file name comes from the destination table "t".
        return GetDocumentsFolder() + "/Zandolin/" +
               TBadFileCreator::DatabaseFolderName(Dir.File("dest.db")) + "/t_bad.csv";
    }

    // Reads every destination row as text in insertion order, so a test can compare the whole
    // table in one expectation.
    std::vector<std::vector<std::string>> DestRows() {
        TUniQuery query;
        query.SetConnection(&Dest->Connection());
        query.SetSQL("select ID, Name from t order by rowid");
        query.Open();
        return test::ReadAll(query);
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TSide> Source, Dest;
    std::unique_ptr<test::TConversion> Conversion;
    // Capturing from debug level makes the converter's step traces available to Log.Lines.
    TCaptureAppender Log{llDebug};
};

// Trace of the five rows: rows 1 and 2 convert. Row 3 ('x') fails while binding ID, and row 4
// (NULL Name) fails on write. Row 5, with quotes and CRLF, converts unchanged. That gives Total 5,
// Failed 2 and Converted 3.
TEST_F(TGridDataConverterTest, RowsFailingToBindOrToWriteAreCountedReportedAndRejected) {
    Source->Exec({"insert into src values ('1', 'a'), ('2', 'b'), ('x', 'c'), ('4', null), "
                  "('5', 'say \"hi\"' || char(13) || char(10) || 'bye')"});
    Conversion->ToTable("t");
    std::vector<std::string> errors;
    TConvertStatus& status = Conversion->Status();
    // OnError fires once per reported error, so copying ErrorText each time keeps every message.
    status.OnError = [&] { errors.push_back(status.ErrorText); };

    EXPECT_TRUE(Conversion->Execute());
    EXPECT_EQ(status.TotalRows, 5);
    EXPECT_EQ(status.FailedRows, 2);
    EXPECT_EQ(status.ConvertedRows, 3);
    EXPECT_EQ(DestRows(),
              (std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}, {"5", "say \"hi\"\r\nbye"}}));

    // Three errors are expected: the two failed rows and the closing notice that names the
    // rejected-row file.
    ASSERT_EQ(errors.size(), 3u);
    // A bind failure gives a 1-based row number, a 0-based column index with the column's name,
    // and the value. The text also carries the executor's SetValue trace.
    EXPECT_TRUE(errors[0].starts_with("Set Value Error, at  Row 3, Col: 0 [ID], Value: x\r\n")) << errors[0];
    EXPECT_NE(errors[0].find("TOneByOneExecutor.SetValue ID"), std::string::npos) << errors[0];
    // A write failure lists every column with its value and length, and the NULL Name shows as an
    // empty value of length 0.
    EXPECT_TRUE(errors[1].starts_with("Write Data Error, at:  Row 4\r\n"
                                      "Col: 0  Value: 4  Length: 1\r\n"
                                      "Col: 1  Value:   Length: 0\r\n\r\n"))
        << errors[1];
    EXPECT_NE(errors[1].find("t.Name"), std::string::npos) << errors[1];
    // The closing notice stands on record index 6, one past the five source rows.
    EXPECT_EQ(errors[2], "On record index 6, Please see the Bad File: " + BadFile() + ".");

    // Both rejected rows, as the source gave them (a NULL is left unquoted, unlike an empty text).
    EXPECT_EQ(ReadFile(BadFile()), "\xEF\xBB\xBF\"x\",\"c\"\r\n\"4\",\r\n");
    // Exactly three error lines are logged, one for each error passed to OnError.
    const auto errorLines = Log.Lines("[error]\t", {""});
    ASSERT_EQ(errorLines.size(), 3u); // two failed rows and the rejected-row file
    // The second expected line repeats the part of the write error that follows its blank line,
    // which is the database's own message.
    EXPECT_EQ(Log.Lines("[debug]\t", {"TGridDataConverter.ConvertOneRecord"}),
              (std::vector<std::string>{
                  "TGridDataConverter.ConvertOneRecord DataWriter.SetValue(0)",
                  "TGridDataConverter.ConvertOneRecord DataWriter.Write  Row 4: " +
                      errors[1].substr(errors[1].find("\r\n\r\n") + 4),
              }));
}

// With one error allowed, 'x' is failed row 1 and 'y' is failed row 2, which goes over the limit.
// The loop ends after two processed rows, so 'z' is never tried and '4' never reaches the table.
TEST_F(TGridDataConverterTest, TheSessionsErrorLimitEndsTheLoop) {
    Source->Exec({"insert into src values ('x', 'a'), ('y', 'b'), ('z', 'c'), ('4', 'd')"});
    Conversion->Misc.ErrorsToAllow = 1;
    Conversion->ToTable("t");
    EXPECT_TRUE(Conversion->Execute());
    EXPECT_EQ(Conversion->Converter.GetProcessedCount(), 2);
    EXPECT_EQ(Conversion->Status().FailedRows, 2);
    // The row named is the one that went over the limit, not the next one the loop stood on.
    EXPECT_EQ(Conversion->Status().MessageText,
              "Maxinum error count (1) exceeded. Row 2 was failed row 2, more than the 1 allowed: the "
              "conversion stopped there and the rows after it were not converted.");
    EXPECT_TRUE(DestRows().empty());
}

// On a clean run, OnStart fires once and OnProgress fires once per row with the running converted
// count. The debug trace fixes the order of the Init, StartConvert and EndConvert steps, and no
// rejected-row file is created.
TEST_F(TGridDataConverterTest, ACleanConversionLogsItsStepsAndItsOutputerLines) {
    Source->Exec({"insert into src values ('1', 'a'), ('2', 'b')"});
    Conversion->ToTable("t");
    TLogConvertOutputer outputer;
    outputer.FileName = Dir.File("run.log");
    outputer.SetStatus(&Conversion->Status());
    // Attaching ties the outputer to this status, so Execute writes its three lines to run.log.
    outputer.Attach();
    std::vector<std::string> events;
    TConvertStatus& status = Conversion->Status();
    status.OnStart = [&] { events.push_back("start"); };
    status.OnProgress = [&] { events.push_back("progress " + std::to_string(status.ConvertedRows)); };

    EXPECT_TRUE(Conversion->Execute());
    EXPECT_EQ(DestRows(), (std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}}));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "progress 1", "progress 2"}));
    EXPECT_EQ(Log.Lines("[debug]\t", {"TGridDataConverter.", "CalcTotalRows: "}),
              (std::vector<std::string>{
                  "TGridDataConverter.Init ConvertItem.Prepare",
                  "TGridDataConverter.Init DataReader",
                  "TGridDataConverter.Init DataWriter",
                  "TGridDataConverter.Init BadFileCreator",
                  "TGridDataConverter.SetupNeedDebugOnRecordLevel: -1",
                  "TGridDataConverter.Init DataReader.Open",
                  "TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen",
                  "TGridDataConverter.Init BadFileCreator.StartCreate",
                  "CalcTotalRows: 2",
                  "TGridDataConverter.StartConvert DataWriter.BeforeWork",
                  "TGridDataConverter.StartConvert DataReader.GotoIndex",
                  "TGridDataConverter.StartConvert Done",
                  "TGridDataConverter.EndConvert DataWriter.AfterWork",
                  "TGridDataConverter.EndConvert Done",
              }));
    // Each line starts with a bracketed prefix. The last line gives the record count and the
    // elapsed time as two-digit hours, minutes and seconds.
    const std::regex lines("\\[[^\\]]+\\] From Query: select ID, Name from src order by rowid\n"
                           "\\[[^\\]]+\\] To Table: \\[t\\]\n"
                           "\\[[^\\]]+\\] 2 records    Elapsed: \\d\\d:\\d\\d:\\d\\d\n");
    EXPECT_TRUE(std::regex_match(ReadFile(outputer.FileName), lines)) << ReadFile(outputer.FileName);
    EXPECT_FALSE(fs::exists(BadFile()));
}

// "Replace" empties the table even though no row arrives. The rejected-row file written earlier
// stays unchanged because no row is rejected.
TEST_F(TGridDataConverterTest, AnEmptySourceStillRunsTheWriterAndKeepsAnEarlierRejectedRowFile) {
    Dest->Exec({"insert into t values (9, 'old')"});
    // The folder may not exist yet, because the creator has not run in this test.
    fs::create_directories(fs::path(BadFile()).parent_path());
    std::ofstream(BadFile()) << "from an earlier run\r\n";
    Conversion->ToTable("t", "Replace");

    EXPECT_TRUE(Conversion->Execute());
    EXPECT_TRUE(DestRows().empty()); // "Replace" emptied the table before the first row
    EXPECT_EQ(Conversion->Status().TotalRows, 0);
    EXPECT_EQ(Conversion->Status().ConvertedRows, 0);
    EXPECT_EQ(ReadFile(BadFile()), "from an earlier run\r\n") << "kept until a new one is written";
}

// A recursive CTE fills the source with 250 rows. Stopping from OnProgress at 100 still lets
// Execute return true, and the 100 written rows are committed.
TEST_F(TGridDataConverterTest, StoppingBetweenRowsCommitsWhatWasWritten) {
    Source->Exec({"with recursive n(i) as (select 1 union all select i + 1 from n where i < 250) "
                  "insert into src select i, 'row ' || i from n"});
    Conversion->ToTable("t");
    TConvertStatus& status = Conversion->Status();
    status.OnProgress = [&] {
        if (status.ConvertedRows == 100)
            Conversion->Converter.Stop();
    };
    EXPECT_TRUE(Conversion->Execute());
    EXPECT_EQ(DestRows().size(), 100u);
    EXPECT_EQ(status.TotalRows, 250); // a stopped item keeps the announced total
}

// Skip 2, then load 3, gives source rows 3, 4 and 5, and TotalRows settles at 3. The loop runs the
// same window over a cursor that counts its rows and one that does not, and both must give the
// same table.
TEST_F(TGridDataConverterTest, ARowsWindowSkipsAndLimitsWhetherOrNotTheSourceKnowsItsCount) {
    Source->Exec({"with recursive n(i) as (select 1 union all select i + 1 from n where i < 10) "
                  "insert into src select i, 'row ' || i from n"});
    Conversion->Rows.LoadRowsType = "Part";
    Conversion->Rows.SkipRows = 2;
    Conversion->Rows.LoadRows = 3;
    // The quoted alias keeps the cursor from counting: the second source does not know its rows.
    for (const char* sql : {"select ID, Name from src order by rowid",
                            "select ID, Name as \"x pivot\" from src order by rowid"}) {
        Conversion->FromQuery(sql);
        // "Replace" on each pass clears what the previous query wrote, so both passes expect the
        // same three rows.
        Conversion->ToTable("t", "Replace");
        EXPECT_TRUE(Conversion->Execute()) << sql;
        EXPECT_EQ(DestRows(),
                  (std::vector<std::vector<std::string>>{{"3", "row 3"}, {"4", "row 4"}, {"5", "row 5"}}))
            << sql;
        EXPECT_EQ(Conversion->Status().TotalRows, 3) << sql;
    }
}

// The first item's "Replace" removes the old row, and its rows stay in an open transaction. The
// last item appends IDs plus ten and commits, leaving four rows with 9 gone.
TEST_F(TGridDataConverterTest, ItemsLoadingIntoOneTableShareTheWriterOfTheFirstUntilTheLast) {
    Source->Exec({"insert into src values ('1', 'a'), ('2', 'b')"});
    Dest->Exec({"insert into t values (9, 'old')"});
    Conversion->ToTable("t", "Replace");
    TDestOptions& dest = Conversion->DestOptions;
    dest.IsNTo1 = true;
    dest.IsFirstItem = true;
    Conversion->FromQuery("select ID, Name from src order by rowid");
    EXPECT_TRUE(Conversion->Execute());
    EXPECT_TRUE(Dest->Connection().InTransaction()) << "the first item's rows wait for the last item";

    dest.IsFirstItem = false;
    dest.IsLastItem = true;
    Conversion->FromQuery("select ID + 10, Name from src order by rowid");
    EXPECT_TRUE(Conversion->Execute());
    EXPECT_FALSE(Dest->Connection().InTransaction());
    EXPECT_EQ(DestRows(),
              (std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}, {"11", "a"}, {"12", "b"}}));
}

// The last commit fails (a deferred foreign key): the item must not end as converted.
TEST_F(TGridDataConverterTest, AFailedLastCommitFailsTheItemAndRollsItBack) {
    // The foreign key is deferred, so the insert itself succeeds and the failure appears only at
    // commit. The parent table is empty, so the single row is always refused.
    Source->Exec({"insert into src values ('1', 'a')"});
    Dest->Exec(
        {"pragma foreign_keys = on", "create table parent (id integer primary key)", "drop table t",
         "create table t (ID integer references parent (id) deferrable initially deferred, Name text)"});
    Conversion->ToTable("t");
    bool ended = false;
    Conversion->Status().OnEnd = [&] { ended = true; };

    // The error text points at record index 2, one past the only row. OnEnd is not fired, and the
    // rollback leaves no transaction and no rows.
    EXPECT_THROW(Conversion->Execute(), Exception);
    EXPECT_TRUE(Conversion->Status().ErrorText.starts_with("On record index 2, "))
        << Conversion->Status().ErrorText;
    EXPECT_NE(Conversion->Status().ErrorText.find("FOREIGN KEY"), std::string::npos);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(Dest->Connection().InTransaction());
    EXPECT_TRUE(DestRows().empty());
}

// The test server's ten million Numbers into a SQLite table of that name.
struct TNumbersConversion {
    // Dir is declared before Source and Dest, so it is already constructed when the initializer
    // list calls Dir.File.
    explicit TNumbersConversion(const test::TestSqlServer& server)
        : Source(test::SqlServerSide(server)), Dest(test::SqliteSide(Dir.File("dest.db"))) {
        Dest->Exec({"create table Numbers (N integer, Label varchar(20), Amount numeric(12,2), Stamp "
                    "varchar(255))"});
        Conversion = std::make_unique<test::TConversion>(*Source, *Dest, "TableToTable");
        Conversion->FromTable("dbo", "Numbers");
        Conversion->ToTable("Numbers");
    }

    test::TTempDir Dir;
    std::unique_ptr<test::TSide> Source, Dest;
    std::unique_ptr<test::TConversion> Conversion;
};

// The source server drops the connection in the middle of a table of ten million rows.
TEST(TGridDataConverterFaultTest, ALostSourceFailsTheItemAndLeavesOnlyCommittedBatches) {
    test::RegisterConversionClasses();
    // The server drops the stream after 2500 rows.
    test::TestSqlServer server("types.sql", {"--drop-after-rows", "2500"});
    TNumbersConversion numbers(server);
    test::TConversion& conversion = *numbers.Conversion;
    test::TSide* dest = numbers.Dest.get();

    // Only ESourceReadError is caught, so any other exception escapes and fails the test.
    try {
        conversion.Execute();
        // Reaching this line means Execute returned normally.
        FAIL() << "the item must fail";
    } catch (const ESourceReadError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("Read Data Error, at:  Row ")) << message;
        EXPECT_NE(message.find("Numbers"), std::string::npos) << message;
    }
    // The writer commits every thousand rows, so the first 2000 rows are kept and the uncommitted
    // tail after them is rolled back. The check that max(N) is 2000 shows those are the first 2000
    // numbers.
    EXPECT_EQ(conversion.Status().FailedRows, 1);
    EXPECT_EQ(test::ScalarText(dest->Connection(), "pragma integrity_check"), "ok");
    EXPECT_EQ(test::ScalarText(dest->Connection(), "select count(*) from Numbers"), "2000");
    EXPECT_EQ(test::ScalarText(dest->Connection(), "select max(N) from Numbers"), "2000");
    EXPECT_FALSE(dest->Connection().InTransaction());
}

// The database reader under the item's wrappers.
TUniDBReader* SourceReader(test::TConversion& conversion) {
    // Follows GetReader through each filter wrapper down to the innermost reader. Returns null if
    // that reader is not a TUniDBReader.
    TDataReader* reader = conversion.Item.GetDataReader();
    while (auto* filter = dynamic_cast<TFilterDataReader*>(reader))
        reader = filter->GetReader();
    return dynamic_cast<TUniDBReader*>(reader);
}

// ZANDOLIN_FETCH_THREAD for the lifetime of the object.
class TFetchThreadSetting {
public:
    // The value is overwritten if already set. The destructor unsets the variable instead of
    // restoring an earlier value, so each loop pass starts from the setting it makes itself.
    explicit TFetchThreadSetting(bool on) { setenv("ZANDOLIN_FETCH_THREAD", on ? "1" : "0", 1); }
    ~TFetchThreadSetting() { unsetenv("ZANDOLIN_FETCH_THREAD"); }
};

// How an item over a table of ten million rows ends, with the source read on the worker thread and
// without it: the same rows committed, the same counts, and the source connection free for the next
// statement at once (the worker was stopped, the server's stream cancelled).
TEST(TGridDataConverterFetchTest, EachEndingLeavesTheSameResultWithAndWithoutTheFetchThread) {
    test::RegisterConversionClasses();
    test::TestSqlServer server("types.sql");
    struct TCase {
        std::string Name;
        std::function<void(test::TConversion&)> Arrange;
        // Committed is the destination row count. Converted, Failed and Total are the expected
        // status counters.
        int64_t Committed, Converted, Failed, Total;
    };
    const std::vector<TCase> cases = {
        {"a window of rows",
         [](test::TConversion& c) {
             c.Rows.LoadRowsType = "Part";
             // Skipping 10 and loading 3000 writes N from 11 to 3010, which is why the max(N)
             // check adds 10 for this case only.
             c.Rows.SkipRows = 10;
             c.Rows.LoadRows = 3000;
         },
         3000, 3000, 0, 3000},
        {"stop from the window",
         [](test::TConversion& c) {
             TConvertStatus& status = c.Status();
             status.OnProgress = [&c, &status] {
                 // On the first row, the reader is fetching on the worker thread exactly when
                 // TRowFetcher::Enabled() says the fetch thread is on.
                 if (status.ConvertedRows == 1) {
                     EXPECT_EQ(SourceReader(c)->IsFetching(), TRowFetcher::Enabled());
                 }
                 if (status.ConvertedRows == 2500)
                     c.Converter.Stop();
             };
         },
         2500, 2500, 0, 10000000},
        {"the error limit",
         [](test::TConversion& c) {
             c.Misc.ErrorsToAllow = 3;
             // The trigger refuses N above 1500, so rows 1501 to 1504 fail. The fourth failure
             // goes over the three allowed and ends the loop, with 1500 committed.
             c.Dest.Exec({"create trigger refuse before insert on Numbers when new.N > 1500 "
                          "begin select raise(abort, 'refused'); end"});
         },
         1500, 1500, 4, 10000000},
    };
    // Each setting runs every case on a fresh destination built by TNumbersConversion.
    for (const bool fetchThread : {true, false}) {
        const TFetchThreadSetting setting(fetchThread);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name + (fetchThread ? ", fetch thread" : ", no fetch thread"));
            TNumbersConversion numbers(server);
            test::TConversion& conversion = *numbers.Conversion;
            test::TSide* source = numbers.Source.get();
            test::TSide* dest = numbers.Dest.get();
            c.Arrange(conversion);

            EXPECT_TRUE(conversion.Execute());
            EXPECT_EQ(test::ScalarText(dest->Connection(), "select count(*) from Numbers"),
                      std::to_string(c.Committed));
            EXPECT_EQ(test::ScalarText(dest->Connection(), "select max(N) from Numbers"),
                      std::to_string(c.Committed + (c.Name == "a window of rows" ? 10 : 0)));
            EXPECT_EQ(conversion.Status().ConvertedRows, c.Converted);
            EXPECT_EQ(conversion.Status().FailedRows, c.Failed);
            EXPECT_EQ(conversion.Status().TotalRows, c.Total);
            // A query on an unrelated table proves the source connection is free straight after
            // the item ends.
            EXPECT_EQ(test::ScalarText(source->Connection(), "select count(*) from dbo.TypeInt"), "5")
                << "the source connection serves the next statement";
            // Removes this case's rejected-row file so the next case does not find it.
            fs::remove(TBadFileCreator::FileNameFor("numbers", dest->Connection().Database()));
        }
    }
}

} // namespace
} // namespace zandolin
