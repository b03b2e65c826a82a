// Tables read ahead on connections of their own, against the test SQL Server: a table's reader is
// handed over only for the select the run would send, with every row, its sample only for the run's
// sample of the table, and its description to the dictionary's first call for it; any other statement, a
// table that fails to open and an item never read ahead leave the run's own reader in place.
#include "base/ULog.h"
#include "base/URunLog.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "engine/ConverterTestSupport.h"
#include "engine/USourcePrefetcher.h"
#include "engine/USourceSample.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UniTestSupport.h"
#include "schema/UTableInfo.h"
#include "support/TestCapture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zandolin {
namespace {

const char* const Fixture = "CREATE TABLE dbo.Small (Id int NOT NULL PRIMARY KEY, Name nvarchar(20) NULL)\n"
                            "GENERATE 300 ROWS INTO dbo.Small (Id = ROW, Name = N'n{row}' NULL EVERY 4)\n"
                            "CREATE TABLE dbo.Other (Code int NOT NULL)\n"
                            "GENERATE 5 ROWS INTO dbo.Other (Code = ROW)\n";

class TSourcePrefetcherTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::RegisterConversionClasses(); }

    void SetUp() override {
        Source->Connect();
        Run.SetConnection(Source.get());
    }

    // The run's own reader of a table, configured as a batch configures it.
    void Configure(const std::string& table, const std::string& sql) {
        Run.SourceKind = "Table";
        Run.Schema = "dbo";
        Run.TableName = table;
        Run.Sql = sql;
    }

    // Every row of an opened reader, as texts ("<null>" for NULL).
    static std::vector<std::vector<std::string>> Rows(TDataReader& reader) {
        reader.Open();
        if (auto* fetching = dynamic_cast<TUniDBReader*>(&reader))
            fetching->StartFetcher();
        std::vector<std::vector<std::string>> rows;
        for (; reader.HasNext(); reader.Next()) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < reader.GetColumnCount(); ++i) {
                std::string_view text;
                row.emplace_back(reader.GetValueView(i, text) ? std::string(text) : "<null>");
            }
        }
        reader.Close();
        return rows;
    }

    test::TestSqlServer Server{test::FixtureText{Fixture}};
    std::unique_ptr<TUniConnection> Source = test::SqlServerConnection(Server);
    TUniDBReader Run;
};

TEST_F(TSourcePrefetcherTest, TheSameSelectIsHandedOverWithEveryRowFromAConnectionOfItsOwn) {
    TUniDBReader serial;
    serial.SetConnection(Source.get());
    serial.SourceKind = "Table";
    serial.Sql = "select [Id],[Name] from [dbo].[Small]";
    const auto expected = Rows(serial);
    ASSERT_EQ(expected.size(), 300u);

    TSourcePrefetcher prefetcher(*Source, {{"dbo", "Small"}, {"dbo", "Other"}}, 2);
    prefetcher.MoveTo(0);
    Configure("Small", "select [Id],[Name] from [dbo].[Small]");
    TDataReader* reader = prefetcher.ReaderFor(0, Run);
    ASSERT_NE(reader, &Run);
    auto* ahead = dynamic_cast<TUniDBReader*>(reader);
    ASSERT_NE(ahead, nullptr);
    EXPECT_NE(ahead->GetConnection(), Source.get());
    EXPECT_EQ(ahead->Sql, Run.Sql) << "the run's log names its own statement";
    EXPECT_EQ(ahead->GetRowCount(), 300);
    EXPECT_EQ(Rows(*reader), expected);

    // The sample is the run's own sample of the table, for the table's whole turn.
    TUniDBReader sampler;
    sampler.SetConnection(Source.get());
    sampler.SourceKind = "Table";
    sampler.Sql = "select * from [dbo].[Small]";
    sampler.OpenFirst(10);
    const TSourceSample serialSample = ReadSourceSample(sampler, 10);
    Configure("Small", "select * from [dbo].[Small]");
    for (int turn = 0; turn < 2; ++turn) {
        const TSourceSample* sample = prefetcher.SampleFor(0, Run);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->Columns.Text(), serialSample.Columns.Text());
        EXPECT_EQ(sample->Rows, serialSample.Rows);
        EXPECT_EQ(sample->Rows.size(), 10u);
    }
    Configure("Small", "select [Id] from [dbo].[Small]");
    EXPECT_EQ(prefetcher.SampleFor(0, Run), nullptr) << "not the sample's statement";

    // The next table was opened beside it and is there at its turn.
    prefetcher.MoveTo(1);
    Configure("Other", "select [Code] from [dbo].[Other]");
    TDataReader* next = prefetcher.ReaderFor(1, Run);
    ASSERT_NE(next, &Run);
    EXPECT_EQ(Rows(*next).size(), 5u);
}

// The description is the dictionary's own answer, taken once at the table's turn with the run notes
// reading it made; notes made on a thread that reads ahead wait for that.
TEST_F(TSourcePrefetcherTest, TheDescriptionIsTheDictionarysAnswerAndItsNotesAreLoggedWhenTaken) {
    const std::unique_ptr<TDBDictionary> dictionary = TDBObjectFactory::CreateDictionary(Source.get());
    const std::unique_ptr<TTableInfo> serial = dictionary->GetTableInfo("dbo", "Small");
    TSourcePrefetcher prefetcher(*Source, {{"dbo", "Small"}}, 1);
    prefetcher.MoveTo(0);
    EXPECT_EQ(prefetcher.AnswersFor(0, "dbo", "Other"), nullptr) << "another table's question";
    TDBDictionary::TTableAnswers* answers = prefetcher.AnswersFor(0, "dbo", "Small");
    ASSERT_NE(answers, nullptr);
    ASSERT_NE(answers->Info, nullptr);
    EXPECT_EQ(answers->Info->FieldTypes.Text(), serial->FieldTypes.Text());
    EXPECT_EQ(answers->Info->PrimaryKeys.Text(), serial->PrimaryKeys.Text());
    EXPECT_EQ(answers->Info->IndexFields.Text(), serial->IndexFields.Text());
    ASSERT_NE(answers->FieldTypes, nullptr);
    EXPECT_EQ(answers->FieldTypes->Text(), dictionary->GetFieldTypes("dbo", "Small")->Text());

    {
        TRunInfoCapture capture;
        LogRunInfo("made ahead");
        answers->InfoNotes = capture.Notes;
    }
    test::TCaptureAppender log(llInfo);
    TLog::GetLogger("cmdline").AddAppender(&log);
    dictionary->SetReadAhead([answers](std::string_view, std::string_view) { return answers; });
    const std::unique_ptr<TTableInfo> taken = dictionary->TableInfoOf("dbo", "Small");
    const std::unique_ptr<TTableInfo> again = dictionary->TableInfoOf("dbo", "Small");
    TLog::GetLogger("cmdline").RemoveAppender(&log);
    EXPECT_EQ(taken->FieldTypes.Text(), serial->FieldTypes.Text());
    EXPECT_EQ(again->FieldTypes.Text(), serial->FieldTypes.Text()) << "a second call asks the server";
    EXPECT_EQ(log.Lines("[info]\t", {"made ahead"}).size(), 1u) << ::testing::PrintToString(log.Messages);
}

// Anything but the table's whole select in table order is the run's to open.
TEST_F(TSourcePrefetcherTest, OtherStatementsFailedTablesAndItemsNotReadAheadKeepTheRunsReader) {
    struct TCase {
        const char* Name;
        TSourceTable Table;
        std::string Configured; // the table's name, then the statement
        std::string Sql;
    };
    const std::vector<TCase> cases = {
        {"a column left out", {"dbo", "Small"}, "Small", "select [Id] from [dbo].[Small]"},
        {"columns in another order", {"dbo", "Small"}, "Small", "select [Name],[Id] from [dbo].[Small]"},
        {"rows narrowed", {"dbo", "Small"}, "Small", "select [Id],[Name] from [dbo].[Small] where Id > 3"},
        {"a table that is not there", {"dbo", "Gone"}, "Gone", "select [Id] from [dbo].[Gone]"},
        {"an item without a table", {"dbo", ""}, "Small", "select [Id],[Name] from [dbo].[Small]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSourcePrefetcher prefetcher(*Source, {c.Table}, 4);
        prefetcher.MoveTo(0);
        Configure(c.Configured, c.Sql);
        EXPECT_EQ(prefetcher.ReaderFor(0, Run), &Run);
    }
    TSourcePrefetcher gone(*Source, {{"dbo", "Gone"}}, 1);
    gone.MoveTo(0);
    Configure("Gone", "select * from [dbo].[Gone]");
    EXPECT_EQ(gone.SampleFor(0, Run), nullptr) << "the run reads the sample of a missing table itself";
}

// Readers dropped unread, with their fetching workers under way, end with the prefetcher.
TEST_F(TSourcePrefetcherTest, StopEndsReadersThatWereNeverTaken) {
    TSourcePrefetcher prefetcher(*Source, {{"dbo", "Small"}, {"dbo", "Small"}, {"dbo", "Other"}}, 3);
    prefetcher.MoveTo(0);
    prefetcher.MoveTo(2);
    prefetcher.Stop();
    Configure("Other", "select [Code] from [dbo].[Other]");
    EXPECT_EQ(prefetcher.ReaderFor(2, Run), &Run);
}

// A table whose statements never come back (a stuck server) neither holds up the run when the run
// passes it nor Stop: its read-ahead is cancelled, and its connection is not used again.
TEST(TSourcePrefetcherStuckTest, ATableStuckOnTheServerIsCancelledWhenPassedOrStopped) {
    test::RegisterConversionClasses();
    test::TestSqlServer server{test::FixtureText{Fixture}, {"--stall-match", "Other"}};
    std::unique_ptr<TUniConnection> source = test::SqlServerConnection(server);
    source->Connect();
    TUniDBReader run;
    run.SetConnection(source.get());
    run.SourceKind = "Table";
    run.Schema = "dbo";
    run.TableName = "Small";
    run.Sql = "select [Id],[Name] from [dbo].[Small]";

    TSourcePrefetcher passed(*source, {{"dbo", "Other"}, {"dbo", "Small"}, {"dbo", "Small"}}, 2);
    passed.MoveTo(0);
    passed.MoveTo(1); // the run read the stuck table itself, or gave it up
    TDataReader* reader = passed.ReaderFor(1, run);
    ASSERT_NE(reader, &run);
    reader->Open();
    EXPECT_EQ(reader->GetRowCount(), 300);
    reader->Close();
    passed.MoveTo(2); // the next table on a connection of its own again
    EXPECT_NE(passed.ReaderFor(2, run), &run);
    passed.Stop();

    TSourcePrefetcher stopped(*source, {{"dbo", "Small"}, {"dbo", "Other"}}, 2);
    stopped.MoveTo(0);
    stopped.Stop();
    EXPECT_EQ(stopped.ReaderFor(1, run), &run);
}

// In a window run, a turn that waits for its table to open ahead keeps the window answering, and the
// window's Stop (Cancel) ends the wait: the run is left to open the table itself.
TEST(TSourcePrefetcherStuckTest, ATurnWaitingForItsTableKeepsTheWindowAnsweringAndStopEndsTheWait) {
    test::RegisterConversionClasses();
    test::TestSqlServer server{test::FixtureText{Fixture}, {"--stall-match", "Other"}};
    std::unique_ptr<TUniConnection> source = test::SqlServerConnection(server);
    source->Connect();
    TUniDBReader run;
    run.SetConnection(source.get());
    run.SourceKind = "Table";
    run.Schema = "dbo";
    run.TableName = "Other";
    run.Sql = "select * from [dbo].[Other]";

    TSourcePrefetcher* window = nullptr;
    int served = 0;
    TSourcePrefetcher prefetcher(*source, {{"dbo", "Other"}}, 1, [&] {
        if (++served == 3)
            window->Cancel(); // Stop pressed while the turn waits
    });
    window = &prefetcher;
    prefetcher.MoveTo(0);
    EXPECT_EQ(prefetcher.SampleFor(0, run), nullptr);
    EXPECT_EQ(served, 3);
    EXPECT_EQ(prefetcher.AnswersFor(0, "dbo", "Other"), nullptr);
    EXPECT_EQ(prefetcher.ReaderFor(0, run), &run);
}

} // namespace
} // namespace zandolin
