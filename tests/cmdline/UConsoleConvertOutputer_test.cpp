/*
 * Tests the console outputer that wraps a TLogConvertOutputer: StatusText formats one status line,
 * and a run driven by TConvertStatus events must give the log file exactly the inner outputer's
 * lines while standard error gets status lines that overwrite each other. SetStatus and Attach are
 * called before the status events so that the events reach the outputer.
 */
#include "cmdline/UConsoleConvertOutputer.h"
#include "e2e/E2ETestSupport.h"
#include "execute/UConvertStatus.h"
#include "execute/ULogConvertOutputer.h"
#include "platform/uni/UniTestSupport.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(ConsoleConvertOutputerTest, StatusTextShowsCountsRateAndTime) {
    // 1200 rows in 1500 ms are 800 rows per second, and 1.5 s shows as 00:00:02.
    EXPECT_EQ(TConsoleConvertOutputer::StatusText("Customers", 1200, 5000, 1500.0),
              "Customers  1200 / 5000 rows  800 rows/s  00:00:02");
    // A total of -1 drops the "/ total" part, and zero elapsed time gives a rate of 0 rather than
    // a division by zero.
    EXPECT_EQ(TConsoleConvertOutputer::StatusText("Events", 10, -1, 0.0),
              "Events  10 rows  0 rows/s  00:00:00")
        << "an unknown total, nothing timed yet";
}

TEST(ConsoleConvertOutputerTest, LogFileGetsExactlyWhatTheLogOutputerWrites) {
    test::TTempDir dir;
    auto inner = std::make_unique<TLogConvertOutputer>();
    inner->FileName = dir.File("run.log");
    // The callback supplies the table name shown at the start of each status line.
    TConsoleConvertOutputer outputer(std::move(inner), [] { return std::string("Orders"); });
    TConvertStatus status;
    outputer.SetStatus(&status);
    outputer.Attach();

    testing::internal::CaptureStderr();
    outputer.Output("Start Convert");
    status.Start();
    status.ConvertedRows = 3;
    status.RaiseProgress();
    status.FailedRows = 1;
    status.ErrorText = "a row failed";
    status.RaiseError();
    status.Finish();
    const std::string err = testing::internal::GetCapturedStderr();

    const test::TStrings lines = test::LogLines(dir.File("run.log"));
    // The lines are the Output text, the error text and the finish summary; the progress update
    // reaches only the console.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Start Convert");
    EXPECT_EQ(lines[1], "a row failed");
    EXPECT_TRUE(lines[2].starts_with("3 records    Elapsed: 00:00:00.  1 rows can not convert.")) << lines[2];
    // Each status line starts with CR and the ANSI erase-to-end-of-line sequence so that it
    // overwrites the one before; the first shows 0 rows from Start.
    EXPECT_TRUE(err.starts_with("\r\x1b[KOrders  0 rows")) << err;
    // The finish line ends with a newline and names the failed rows.
    EXPECT_TRUE(err.ends_with("  1 failed\n")) << err;
    EXPECT_NE(err.find("Orders  3 rows"), std::string::npos) << err;
}

// Rows of an update that matched no key count as converted: the end says what really changed.
TEST(ConsoleConvertOutputerTest, AnUpdateEndsWithTheRowsItChanged) {
    test::TTempDir dir;
    auto inner = std::make_unique<TLogConvertOutputer>();
    inner->FileName = dir.File("run.log");
    TConsoleConvertOutputer outputer(std::move(inner), [] { return std::string("Orders"); });
    TConvertStatus status;
    outputer.SetStatus(&status);
    outputer.Attach();

    testing::internal::CaptureStderr();
    status.Start();
    status.ConvertedRows = 4;
    // Setting Changes.Counted switches the end of the run to the counts of each kind of change.
    status.Changes = {.Counted = true, .Updated = 2, .Inserted = 1, .Deleted = 5, .Unmatched = 1};
    status.Finish();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(err.ends_with("  2 updated, 1 inserted, 5 deleted, 1 unmatched\n")) << err;
    EXPECT_EQ(test::LogLines(dir.File("run.log")).back(),
              "Rows updated: 2, inserted: 1, deleted: 5. 1 rows of the source found no row with their key to "
              "update: they were not written (Upsert inserts them).");
}

} // namespace
} // namespace zandolin
