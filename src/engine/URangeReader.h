#pragma once
// Reads one table in key ranges on several connections at once, for a source whose one stream is
// slower than the writer. The ranges are taken in key order, one after another, as the rows of one
// statement would be: only the waiting moves. While the run takes a range, the next ranges (as many
// as there are connections, the one taken included) are opened and fetched ahead, each into a bounded
// queue of its own, so memory stays flat however many ranges the table has; when the run is past a
// range, its connection reads the next range not started yet.
//
// A range that fails (its connection, its statement, a fetch) raises its error when the run reaches
// it, after the rows of the ranges before it. Stop (also by the destructor) cancels every range,
// including statements still being opened, and joins every thread.

#include "engine/URowFetcher.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zandolin {

class TUniConnection;

class TRangeReader {
public:
    // statements: one per range, in key order, each giving the same columns (columnCount); the
    // connections copy `source` (a tunnel's local port included) and are opened on the fetching
    // threads; `opened`, when given, is one of them already open. whileWaiting: see
    // TRowBlockQueue::Take.
    TRangeReader(const TUniConnection& source, std::vector<std::string> statements, int connections,
                 int columnCount, std::function<void()> whileWaiting = {},
                 std::unique_ptr<TUniConnection> opened = nullptr);
    ~TRangeReader();
    TRangeReader(const TRangeReader&) = delete;
    TRangeReader& operator=(const TRangeReader&) = delete;

    // Starts the first ranges; the fetcher of the first.
    TRowFetcher* Start();
    // The run is past the current range: it ends, and the next range's fetcher is given; nullptr
    // after the last, whose fetcher stays to answer at its end.
    TRowFetcher* Next();
    void Stop();

    // The bytes each range may hold queued: what a range is sized to.
    static constexpr size_t RangeQueueBytes = 4 * 1024 * 1024;

private:
    struct TRange;

    void StartRange(std::unique_ptr<TUniConnection> connection);
    std::unique_ptr<TUniConnection> FreeConnection();

    const TUniConnection& Source;
    std::vector<std::string> Statements;
    int Connections;
    int ColumnCount;
    std::function<void()> WhileWaiting;
    size_t NextStatement = 0;
    std::deque<std::unique_ptr<TRange>> Ahead; // the range taken first, then those fetched ahead
    std::vector<std::unique_ptr<TUniConnection>> Idle;
};

} // namespace zandolin
