#include "engine/URangeReader.h"

#include "base/ULogger.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

#include <algorithm>
#include <mutex>

namespace zandolin {

struct TRangeReader::TRange {
    std::unique_ptr<TUniConnection> Connection;
    std::unique_ptr<TUniQuery> Query;
    std::unique_ptr<TRowFetcher> Fetcher; // declared last: its worker ends before the query goes
    std::mutex Lock;
    TUniDriverConnection* Session = nullptr; // while the statement is being opened
    bool Cancelled = false;

    // On the fetching thread, which logs nothing: the run's thread writes the log, in its order.
    // False when the range was cancelled before its statement ran.
    bool Open() {
        TLogger::SetThreadSilent(true);
        if (!Connection->Connected())
            Connection->Connect();
        {
            std::lock_guard lock(Lock);
            if (Cancelled)
                return false;
            Session = &Connection->Session();
        }
        struct TOpened {
            TRange& Range;
            ~TOpened() {
                std::lock_guard lock(Range.Lock);
                Range.Session = nullptr;
            }
        } opened{*this};
        Query->Open();
        return true;
    }

    // On the run's thread: a statement still being opened gives up, so Stop never waits for a
    // stuck server; fetches under way are the fetcher's to interrupt.
    void Cancel() {
        std::lock_guard lock(Lock);
        Cancelled = true;
        if (Session)
            Session->CancelStatements();
    }
};

TRangeReader::TRangeReader(const TUniConnection& source, std::vector<std::string> statements, int connections,
                           int columnCount, std::function<void()> whileWaiting,
                           std::unique_ptr<TUniConnection> opened)
    : Source(source), Statements(std::move(statements)), Connections(std::max(connections, 1)),
      ColumnCount(columnCount), WhileWaiting(std::move(whileWaiting)) {
    if (opened)
        Idle.push_back(std::move(opened));
}

TRangeReader::~TRangeReader() {
    Stop();
}

TRowFetcher* TRangeReader::Start() {
    while (static_cast<int>(Ahead.size()) < Connections && NextStatement < Statements.size())
        StartRange(FreeConnection());
    return Ahead.empty() ? nullptr : Ahead.front()->Fetcher.get();
}

TRowFetcher* TRangeReader::Next() {
    // The last range stays: the reader goes on asking its fetcher, which answers at its end.
    if (Ahead.size() <= 1 && NextStatement >= Statements.size())
        return nullptr;
    std::unique_ptr<TRange> done = std::move(Ahead.front());
    Ahead.pop_front();
    done->Fetcher->Stop(); // it has handed over its last row: the join is at once
    done->Fetcher.reset();
    done->Query.reset();
    Idle.push_back(std::move(done->Connection));
    return Start();
}

void TRangeReader::Stop() {
    for (const auto& range : Ahead) // all at once, before each is waited for
        range->Cancel();
    for (const auto& range : Ahead)
        range->Fetcher->Stop();
    Ahead.clear();
    Idle.clear();
    NextStatement = Statements.size();
}

std::unique_ptr<TUniConnection> TRangeReader::FreeConnection() {
    if (Idle.empty())
        return Source.NewLike();
    std::unique_ptr<TUniConnection> connection = std::move(Idle.back());
    Idle.pop_back();
    return connection;
}

void TRangeReader::StartRange(std::unique_ptr<TUniConnection> connection) {
    auto range = std::make_unique<TRange>();
    range->Connection = std::move(connection);
    range->Query = NewReaderQuery(range->Connection.get(), false);
    range->Query->SetSQL(Statements[NextStatement++]);
    TRowFetcher::TSource source = QueryRowSource(*range->Query);
    source.AtRow = [&range = *range, atRow = std::move(source.AtRow)] { return range.Open() && atRow(); };
    // Bound by bytes alone: a range sized to the queue is fetched whole while the ranges before it
    // are written, whatever its rows' width.
    TRowBlockQueue::TLimits limits;
    limits.MaxBytes = RangeQueueBytes;
    limits.MaxBlocks = RangeQueueBytes / 1024;
    range->Fetcher = std::make_unique<TRowFetcher>(ColumnCount, std::move(source), limits);
    range->Fetcher->ServeWhileWaiting(WhileWaiting);
    range->Fetcher->Start();
    Ahead.push_back(std::move(range));
}

} // namespace zandolin
