/*
 * Exercises the iterative converter's loop through a subclass driven by a list of row outcomes.
 * The subclass records which overridable steps run, fails rows on demand, and announces a chosen
 * total from CalcTotalRows. The tests cover the error limit, the cap on logged errors, Stop from
 * the message pump, how announced totals end the loop and are corrected, 64-bit counters, and the
 * path an exception takes.
 */
#include "base/UException.h"
#include "base/ULog.h"
#include "engine/UIterativeConverter.h"
#include "support/TestCapture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zandolin {
namespace {

using test::TCaptureAppender;

// A loop over a list of rows, each failing or not; record indexes may start far beyond 2^31.
class TListConverter : public TIterativeConverter {
public:
    // Failing gives each row's outcome, and Announced is the total set by CalcTotalRows, with -1
    // for unknown. FirstIndex offsets the record index.
    TListConverter(std::vector<bool> failing, int64_t announced, int64_t firstIndex = 1)
        : Failing(std::move(failing)), Announced(announced), FirstIndex(firstIndex) {}

    // With FirstIndex at 3,000,000,000, every index here is above 2^31.
    int64_t GetRecordIndex() override { return FirstIndex + Position; }
    std::vector<std::string> Calls;
    bool ThrowInRow = false;
    bool FailInit = false;

protected:
    void Init() override {
        Calls.push_back("Init");
        if (FailInit)
            throw Exception("cannot open the source");
    }
    // The base step runs before the record here and after it in EndConvert.
    void StartConvert() override {
        TIterativeConverter::StartConvert();
        Calls.push_back("StartConvert");
    }
    void EndConvert() override {
        Calls.push_back("EndConvert");
        TIterativeConverter::EndConvert();
    }
    void Finalize() override { Calls.push_back("Finalize"); }
    void AbandonWork() override { Calls.push_back("AbandonWork"); }
    // The loop ends when the list runs out, unless the announced total ends it earlier.
    bool HasNext() override { return Position < static_cast<int64_t>(Failing.size()); }
    void Next() override { ++Position; }
    void CalcTotalRows() override { Status->TotalRows = Announced; }
    // FailedRows is counted here before ReportError, and the message number is 1-based.
    void ConvertOneRecord() override {
        if (ThrowInRow)
            throw Exception("lost the source");
        if (Failing[Position]) {
            ++Status->FailedRows;
            ReportError("Row failed", Exception("message " + std::to_string(Position + 1)));
        }
    }

private:
    std::vector<bool> Failing;
    int64_t Announced;
    int64_t FirstIndex;
    int64_t Position = 0;
};

class TIterativeConverterTest : public testing::Test {
protected:
    void SetUp() override { TLog::GetLogger().AddAppender(&Log); }
    void TearDown() override { TLog::GetLogger().RemoveAppender(&Log); }
    TCaptureAppender Log{llInfo};
};

// All ten rows fail with three allowed. Rows 1 to 4 fail, the fourth goes over the limit, and row
// 5 is never begun. The limit message is sent once, through OnMessage, and logged at info level.
TEST_F(TIterativeConverterTest, ErrorLimitEndsTheLoopBeforeTheRowAfterTheLimitIsExceeded) {
    TListConverter converter(std::vector<bool>(10, true), 10);
    converter.SetMaxErrors(3);
    std::vector<std::string> errors, messages;
    TConvertStatus& status = converter.GetStatus();
    status.OnError = [&] { errors.push_back(status.ErrorText); };
    status.OnMessage = [&] { messages.push_back(status.MessageText); };

    EXPECT_TRUE(converter.Execute());
    EXPECT_EQ(converter.GetProcessedCount(), 4); // rows 1 to 4 failed, row 5 was not begun
    EXPECT_EQ(status.FailedRows, 4);
    EXPECT_EQ(status.ConvertedRows, 0);
    EXPECT_EQ(status.TotalRows, 10); // not settled: rows failed
    const std::string limit =
        "Maxinum error count (3) exceeded. Row 4 was failed row 4, more than the 3 "
        "allowed: the conversion stopped there and the rows after it were not converted.";
    EXPECT_EQ(messages, std::vector<std::string>{limit});
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[3], "Row failed\r\nmessage 4");
    EXPECT_EQ(Log.Messages,
              (std::vector<std::string>{"[error]\tmessage 1", "[error]\tmessage 2", "[error]\tmessage 3",
                                        "[error]\tmessage 4", "[info]\t" + limit}));
}

// Rows 0, 3, and so on up to 27 fail, which is ten failures and twenty conversions. Every failure
// reaches OnError, but only the first five are logged.
TEST_F(TIterativeConverterTest, WithoutALimitEveryRowIsTriedAndOnlyFiveErrorsAreLogged) {
    std::vector<bool> failing(30, false);
    for (int i = 0; i < 30; i += 3)
        failing[i] = true;
    TListConverter converter(failing, 30);
    int errors = 0;
    converter.GetStatus().OnError = [&] { ++errors; };
    converter.Execute();
    EXPECT_EQ(converter.GetProcessedCount(), 30);
    EXPECT_EQ(errors, 10);
    EXPECT_EQ(Log.Messages.size(), 5u);
    EXPECT_EQ(converter.GetStatus().ConvertedRows, 20);
    EXPECT_EQ(converter.GetStatus().FailedRows, 10);
}

TEST_F(TIterativeConverterTest, StopFromTheMessagePumpEndsTheLoopBetweenRows) {
    TListConverter converter(std::vector<bool>(500, false), 500);
    TConvertStatus& status = converter.GetStatus();
    std::vector<std::string> events;
    status.OnEnd = [&] { events.push_back("end"); };
    // The window run's Stop button is reached while the loop lets the window handle input.
    status.MessagePump.SetHandler(
        [&] {
            if (status.ConvertedRows == 100)
                converter.Stop();
        },
        std::chrono::steady_clock::duration::zero());

    converter.Execute();
    EXPECT_TRUE(converter.IsStopped());
    EXPECT_EQ(converter.GetProcessedCount(), 100);
    EXPECT_EQ(status.ConvertedRows, 100);
    EXPECT_EQ(status.TotalRows, 500); // a stopped run does not correct the total
    EXPECT_EQ(events, std::vector<std::string>{"end"});
}

// Each case gives source rows, announced total, rows processed and the total after settling. With
// no failures, the total is corrected to the rows actually processed, and the steps always run in
// the same four-call order.
TEST_F(TIterativeConverterTest, TotalsDecideTheEndAndAreSettledWithoutErrors) {
    struct Case {
        int64_t rows, announced, processed, settledTotal;
    } cases[] = {
        {7, -1, 7, 7}, // unknown count: every row, then the count becomes the total
        {7, 4, 4, 4},  // an announced window ends the loop
        {7, 9, 7, 7},  // a wrong announcement is corrected
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TListConverter converter(std::vector<bool>(c.rows, false), c.announced);
        converter.Execute();
        EXPECT_EQ(converter.GetProcessedCount(), c.processed) << c.rows << " " << c.announced;
        EXPECT_EQ(converter.GetStatus().TotalRows, c.settledTotal) << c.rows << " " << c.announced;
        EXPECT_EQ(converter.Calls,
                  (std::vector<std::string>{"Init", "StartConvert", "EndConvert", "Finalize"}));
    }
}

// The expected values, 3,000,000,001 converted and 3,000,000,003 total, wrap in a 32-bit counter.
TEST_F(TIterativeConverterTest, CountersGoBeyond32Bits) {
    const int64_t first = 3'000'000'000;
    TListConverter converter({false, true, false}, first + 3, first);
    converter.Execute();
    EXPECT_EQ(converter.GetStatus().ConvertedRows, first + 2 - 1);
    EXPECT_EQ(converter.GetStatus().TotalRows, first + 3);
}

// A throw inside the loop replaces EndConvert with AbandonWork, still runs Finalize, and is passed
// on, while the current step keeps its name. A failure in Init then clears that name.
TEST_F(TIterativeConverterTest, AnExceptionInTheLoopAbandonsTheWorkFinalizesAndIsPassedOn) {
    TListConverter converter(std::vector<bool>(5, false), 5);
    converter.ThrowInRow = true;
    EXPECT_THROW(converter.Execute(), Exception);
    EXPECT_EQ(converter.GetCurrentStep(), "ConvertOneRecord");
    EXPECT_EQ(converter.Calls, (std::vector<std::string>{"Init", "StartConvert", "AbandonWork", "Finalize"}));

    converter.FailInit = true; // the next item fails before its loop: no step of the last item remains
    EXPECT_THROW(converter.Execute(), Exception);
    EXPECT_EQ(converter.GetCurrentStep(), "");
}

} // namespace
} // namespace zandolin
