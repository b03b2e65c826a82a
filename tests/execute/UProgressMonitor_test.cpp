/*
 * Tests the static helpers of TProgressMonitor that choose how often progress is shown and build
 * its texts. Also tests AppendInfo, which extends the shown info through the GetInfo and SetInfo
 * overrides.
 */
#include "execute/UMockProgressMonitor.h"
#include "execute/UProgressMonitor.h"

#include <gtest/gtest.h>
#include <string>

namespace zandolin {
namespace {

TEST(TProgressMonitorTest, StepGrowsWithTheTotalUpTo100) {
    // Unknown (-1) and zero totals give a step of 1, 250 gives 3, and from 10000 rows on the step
    // stays at 100.
    const std::pair<int64_t, int> cases[] = {{-1, 1},      {0, 1},       {99, 1},
                                             {100, 1},     {250, 3},     {10000, 100},
                                             {10001, 100}, {50000, 100}, {5'000'000'000, 100}};
    for (auto [total, step] : cases)
        EXPECT_EQ(TProgressMonitor::StepForTotal(total), step) << total;
}

TEST(TProgressMonitorTest, OnlyMultiplesOfTheStepAreShown) {
    EXPECT_TRUE(TProgressMonitor::IsStepPosition(0, 3));
    EXPECT_FALSE(TProgressMonitor::IsStepPosition(4, 3));
    EXPECT_TRUE(TProgressMonitor::IsStepPosition(6, 3));
    EXPECT_TRUE(TProgressMonitor::IsStepPosition(7, 0)); // a step of 0 counts as 1
}

TEST(TProgressMonitorTest, InfoTextsForKnownAndUnknownTotals) {
    // 25 of 100 done in 3723 s leaves three times as long: 11169 s, shown as 03:06:09.
    EXPECT_EQ(TProgressMonitor::ProgressInfoText(25, 100, "records", 3'723'000),
              "25 records / 100 records    Elapsed: 01:02:03    Remaining: 03:06:09");
    // An unknown total is shown as more than the rows done, and the remaining time is zero.
    EXPECT_EQ(TProgressMonitor::ProgressInfoText(40, -1, "records", 1000),
              "40 records / > 40 records    Elapsed: 00:00:01    Remaining: 00:00:00");
    // Zero rows done gives a remaining time of zero rather than an estimate.
    EXPECT_EQ(TProgressMonitor::ProgressInfoText(0, 10, "tables", 1000),
              "0 tables / 10 tables    Elapsed: 00:00:01    Remaining: 00:00:00");
    EXPECT_EQ(TProgressMonitor::ProgressInfoText(3'000'000'000, 6'000'000'000, "records", 60'000),
              "3000000000 records / 6000000000 records    Elapsed: 00:01:00    Remaining: 00:01:00");
    EXPECT_EQ(TProgressMonitor::PercentText(1, 3), "33 %");
    EXPECT_EQ(TProgressMonitor::PercentText(250, 250), "100 %");
}

TEST(TProgressMonitorTest, AppendInfoExtendsTheShownInfo) {
    struct TRecordingMonitor : TMockProgressMonitor {
        void SetInfo(std::string_view text) override { Info = text; }
        std::string GetInfo() const override { return Info; }
        std::string Info = "12 tables";
    } monitor;
    monitor.AppendInfo("Total Records: 40");
    // The new text is joined to the old one with four spaces.
    EXPECT_EQ(monitor.Info, "12 tables    Total Records: 40");
}

} // namespace
} // namespace zandolin
