#include "engine/URowFetcher.h"

#include <cstdlib>
#include <string_view>

namespace zandolin {

TRowFetcher::TRowFetcher(int columnCount, TSource source, TRowBlockQueue::TLimits limits)
    : Source(std::move(source)), FQueue(columnCount, limits) {}

TRowFetcher::~TRowFetcher() {
    Stop();
}

bool TRowFetcher::Enabled() {
    const char* value = std::getenv("ZANDOLIN_FETCH_THREAD");
    if (!value)
        return true;
    const std::string_view text = value;
    return text != "0" && text != "off" && text != "no";
}

void TRowFetcher::Start() {
    Worker = std::thread([this] { Run(); });
}

void TRowFetcher::Stop() {
    if (!Worker.joinable())
        return;
    FQueue.Cancel();
    // A worker between fetches sees the cancelled queue before it fetches again, and a fetch the
    // server is answering ends within the grace; only one still waiting on a slow or stalled server
    // is interrupted. Interrupting every fetch would race with a fetch that reads the end of its
    // result, and the ODBC driver mishandles a cancel of a statement that has just finished.
    if (WorkerEnded.wait_for(CancelGrace) == std::future_status::timeout && InFetch.load())
        Source.CancelFetch();
    Worker.join();
}

void TRowFetcher::Run() {
    std::unique_ptr<TRowBlock> block = FQueue.EmptyBlock();
    std::exception_ptr error;
    try {
        Fetch(block);
    } catch (...) {
        error = std::current_exception();
    }
    if (block && (block->RowCount() == 0 || FQueue.Push(std::move(block))))
        FQueue.Finish(error);
    WorkerEnding.set_value();
}

// InFetch is set before the queue is asked whether the taker has gone, and Stop cancels the queue
// before it reads InFetch: either this fetch does not start or Stop interrupts it.
bool TRowFetcher::MoveNext() {
    struct TInFetch {
        std::atomic<bool>& Flag;
        ~TInFetch() { Flag = false; }
    } inFetch{InFetch};
    InFetch = true;
    if (FQueue.Cancelled())
        return false;
    return Source.MoveNext();
}

// Leaves `block` empty (nullptr) when the taker has cancelled.
void TRowFetcher::Fetch(std::unique_ptr<TRowBlock>& block) {
    for (bool more = Source.AtRow(); more; more = MoveNext()) {
        Source.RenderRow(*block);
        if (!FQueue.ShouldPush(*block))
            continue;
        if (!FQueue.Push(std::move(block)))
            return;
        block = FQueue.EmptyBlock();
        if (!FQueue.WaitForRoom()) {
            block.reset();
            return;
        }
    }
}

bool TRowFetcher::HasRow() {
    if (!Started) {
        Started = true;
        Advance();
    }
    return Block != nullptr;
}

void TRowFetcher::Next() {
    if (!HasRow())
        return;
    if (++Row < Block->RowCount())
        return;
    Advance();
}

void TRowFetcher::Advance() {
    Row = 0;
    Block = FQueue.Take(std::move(Block), WhileWaiting);
}

} // namespace zandolin
