/*
 * Tests TConvertStatus, which holds one item's row counts, texts and event handlers, and
 * TMessagePump, which calls a handler no more often than a given interval. Start resets the counts
 * and texts and raises OnStart. Finish stamps EndTick and raises OnEnd. SettleTotal reconciles
 * TotalRows with the counts after an item ends.
 */
#include "execute/UConvertStatus.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zandolin {
namespace {

TEST(TConvertStatusTest, StartClearsCountsAndTextsButKeepsTheTotal) {
    TConvertStatus status;
    // 3'000'000'000 is above the 32-bit signed range, so the check after Start shows TotalRows
    // keeps all 64 bits and is not reset.
    status.TotalRows = 3'000'000'000; // beyond 32 bits
    status.ConvertedRows = 5;
    status.FailedRows = 2;
    status.MessageText = "m";
    status.ErrorText = "e";
    std::vector<std::string> events;
    status.OnStart = [&] { events.push_back("start"); };
    status.OnEnd = [&] { events.push_back("end"); };

    status.Start();
    EXPECT_EQ(status.ConvertedRows, 0);
    EXPECT_EQ(status.FailedRows, 0);
    EXPECT_EQ(status.MessageText, "");
    EXPECT_EQ(status.ErrorText, "");
    EXPECT_EQ(status.TotalRows, 3'000'000'000);
    EXPECT_GT(status.StartTick, 0);
    status.Finish();
    EXPECT_GE(status.EndTick, status.StartTick);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
}

TEST(TConvertStatusTest, EventsWithoutHandlersAreSkipped) {
    TConvertStatus status;
    status.Start();
    status.RaiseError();
    status.RaiseMessage();
    status.RaiseProgress();
    status.Finish();
    int raised = 0;
    // The chained assignment stores copies of one lambda in all three handlers, and each copy
    // raises the same counter.
    status.OnError = status.OnMessage = status.OnProgress = [&] { ++raised; };
    status.RaiseError();
    status.RaiseMessage();
    status.RaiseProgress();
    EXPECT_EQ(raised, 3);
}

TEST(TConvertStatusTest, SettleTotalCorrectsOnlyAnErrorFreeCount) {
    struct Case {
        int64_t total, converted, failed, settled;
    } cases[] = {
        {-1, 7, 0, 7},  // unknown total becomes the count
        {10, 7, 0, 7},  // a wrong announcement is corrected
        {10, 7, 3, 10}, // failures explain the difference
        {5'000'000'000, 5'000'000'000, 0, 5'000'000'000},
    };
    // Traced: a total of 10 with 7 converted and 0 failed settles to 7, because an error-free run
    // makes the count the true total. With 3 failed, 7 plus 3 already explains 10, so the total
    // stays.
    for (const Case& c : cases) {
        TConvertStatus status;
        status.TotalRows = c.total;
        status.ConvertedRows = c.converted;
        status.FailedRows = c.failed;
        status.SettleTotal();
        EXPECT_EQ(status.TotalRows, c.settled) << c.total << " " << c.converted << " " << c.failed;
    }
}

TEST(TMessagePumpTest, DoesNothingWithoutAHandlerAndThrottlesWithOne) {
    TMessagePump pump;
    pump.Pump(); // the command-line run: nothing to call
    EXPECT_FALSE(pump.HasHandler());

    int calls = 0;
    pump.SetHandler([&] { ++calls; }, std::chrono::hours(1));
    for (int i = 0; i < 1000; ++i)
        pump.Pump();
    EXPECT_EQ(calls, 1); // the first call is due at once, the others within the interval

    // A zero interval makes every call due, so the ten calls add ten to the one made earlier,
    // giving 11.
    pump.SetHandler([&] { ++calls; }, std::chrono::steady_clock::duration::zero());
    for (int i = 0; i < 10; ++i)
        pump.Pump();
    EXPECT_EQ(calls, 11);
}

} // namespace
} // namespace zandolin
