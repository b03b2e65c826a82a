// The worker that fetches rows ahead, over a source made of plain functions: rows arrive in order
// with their null marks and errors, the queue's bound holds (a row larger than the bound travels
// alone), Stop ends the worker wherever it is (waiting for room or inside a fetch), and a taker
// waiting for a slow fetch keeps being served.
#include "engine/URowFetcher.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zandolin {
namespace {

// Rows 1 to Rows of two columns: the row's number and, every third row, NULL.
struct TCountingSource {
    int64_t Rows = 0;
    int64_t FailAt = 0;  // MoveNext onto this row fails
    size_t RowBytes = 0; // the second column's length when not NULL
    std::atomic<int64_t> Current = 1;

    TRowFetcher::TSource Source() {
        TRowFetcher::TSource source;
        source.AtRow = [this] { return Rows > 0; };
        source.RenderRow = [this](TRowBlock& block) {
            const int64_t row = Current.load();
            block.AddText(std::to_string(row), false);
            if (row % 3 == 0)
                block.AddNull();
            else
                block.AddText(std::string(RowBytes, 'x'), false);
        };
        source.MoveNext = [this] {
            if (Current.load() + 1 == FailAt)
                throw std::runtime_error("lost at row " + std::to_string(FailAt));
            return ++Current <= Rows;
        };
        source.CancelFetch = [] {};
        return source;
    }
};

std::string TextOf(TRowFetcher& fetcher, int column) {
    const TRowBlock::TValue& value = fetcher.Value(column);
    return value.Null ? "<null>" : std::string(fetcher.CurrentBlock().Text(value));
}

TEST(RowFetcherTest, RowsArriveInOrderAndAFailureAfterTheRowsBeforeIt) {
    struct TCase {
        int64_t Rows, FailAt, Expected;
    };
    for (const TCase c :
         {TCase{0, 0, 0}, TCase{1, 0, 1}, TCase{1000, 0, 1000}, TCase{1000, 700, 699}, TCase{1000, 2, 1}}) {
        TCountingSource counting{c.Rows, c.FailAt, 5};
        TRowFetcher fetcher(2, counting.Source(), {.RowsPerBlock = 16});
        fetcher.Start();
        int64_t read = 0;
        std::string error;
        try {
            for (; fetcher.HasRow(); fetcher.Next()) {
                ++read;
                ASSERT_EQ(TextOf(fetcher, 0), std::to_string(read));
                ASSERT_EQ(TextOf(fetcher, 1), read % 3 == 0 ? "<null>" : "xxxxx");
            }
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(read, c.Expected) << c.Rows << " rows, failing at " << c.FailAt;
        EXPECT_EQ(error, c.FailAt ? "lost at row " + std::to_string(c.FailAt) : "");
        EXPECT_FALSE(fetcher.HasRow()) << "nothing after the end or the failure";
    }
}

TEST(RowFetcherTest, AValueThatCannotBeReadRaisesWhereItIsRead) {
    TRowFetcher::TSource source;
    source.AtRow = [] { return true; };
    source.RenderRow = [](TRowBlock& block) {
        block.AddText("fine", false);
        block.AddError(std::make_exception_ptr(std::runtime_error("bad value")));
    };
    source.MoveNext = [] { return false; };
    source.CancelFetch = [] {};
    TRowFetcher fetcher(2, std::move(source));
    fetcher.Start();
    ASSERT_TRUE(fetcher.HasRow());
    EXPECT_EQ(TextOf(fetcher, 0), "fine");
    const TRowBlock::TValue& bad = fetcher.Value(1);
    ASSERT_GE(bad.Error, 0);
    EXPECT_THROW(fetcher.CurrentBlock().RaiseError(bad), std::runtime_error);
}

// Rows of 3 MB under a bound of 1 MB: while the taker converts row n, at most row n + 1 has been
// fetched, and the queue never held more than one such row.
TEST(RowFetcherTest, ARowLargerThanTheBoundTravelsAlone) {
    constexpr size_t Big = 3 * 1024 * 1024;
    TCountingSource counting{20, 0, Big};
    TRowFetcher fetcher(2, counting.Source(), {.MaxBytes = 1024 * 1024});
    fetcher.Start();
    int64_t read = 0;
    for (; fetcher.HasRow(); fetcher.Next()) {
        ++read;
        EXPECT_LE(counting.Current.load(), read + 1) << "fetched ahead of row " << read;
    }
    EXPECT_EQ(read, 20);
    EXPECT_LT(fetcher.Queue().PeakBytes(), Big + 64 * 1024);

    // Small rows fill the queue up to its bound and no further.
    TCountingSource small{200000, 0, 100};
    TRowFetcher ahead(2, small.Source(), {.MaxBytes = 1024 * 1024});
    ahead.Start();
    ASSERT_TRUE(ahead.HasRow());
    while (!ahead.Queue().Cancelled() && small.Current.load() < 20000 && ahead.HasRow())
        ahead.Next();
    EXPECT_LE(ahead.Queue().PeakBytes(), 1024 * 1024 + ahead.Queue().Limits().BytesPerBlock + 1024);
}

TEST(RowFetcherTest, StopEndsTheWorkerWaitingForRoomOrInsideAFetch) {
    // Waiting for room: the taker read one row of many.
    TCountingSource counting{1000000, 0, 10};
    TRowFetcher waiting(2, counting.Source());
    waiting.Start();
    ASSERT_TRUE(waiting.HasRow());
    waiting.Stop();
    EXPECT_LT(counting.Current.load(), 1000000) << "the worker stopped before the end";

    // Inside a fetch that only a cancel ends, as a fetch waiting for a silent server.
    std::mutex mutex;
    std::condition_variable cancelled;
    bool cancel = false;
    std::atomic<bool> inFetch = false;
    TRowFetcher::TSource source;
    source.AtRow = [] { return true; };
    source.RenderRow = [](TRowBlock& block) { block.AddText("row", false); };
    source.MoveNext = [&]() -> bool {
        std::unique_lock lock(mutex);
        inFetch = true;
        cancelled.notify_all();
        cancelled.wait(lock, [&] { return cancel; });
        throw std::runtime_error("Operation canceled");
    };
    source.CancelFetch = [&] {
        std::lock_guard lock(mutex);
        cancel = true;
        cancelled.notify_all();
    };
    TRowFetcher stalled(1, std::move(source));
    stalled.Start();
    {
        std::unique_lock lock(mutex);
        cancelled.wait(lock, [&] { return inFetch.load(); });
    }
    stalled.Stop();
    EXPECT_TRUE(cancel);
}

// The converting thread serves its window while the source is slow: the fetch after the first row
// ends only once the taker has been served three times.
TEST(RowFetcherTest, ATakerWaitingForASlowFetchIsServed) {
    std::atomic<int> served = 0;
    TRowFetcher::TSource source;
    source.AtRow = [] { return true; };
    source.RenderRow = [](TRowBlock& block) { block.AddText("only row", false); };
    source.MoveNext = [&] {
        while (served.load() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    };
    source.CancelFetch = [] {};
    TRowFetcher fetcher(1, std::move(source));
    fetcher.ServeWhileWaiting([&] { ++served; });
    fetcher.Start();
    ASSERT_TRUE(fetcher.HasRow());
    EXPECT_EQ(TextOf(fetcher, 0), "only row");
    fetcher.Next();
    EXPECT_FALSE(fetcher.HasRow());
    EXPECT_GE(served.load(), 3);
}

} // namespace
} // namespace zandolin
