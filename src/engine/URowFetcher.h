#pragma once
// Fetches the rows of an open result on a worker thread, ahead of the thread that converts them,
// through a bounded row block queue.
//
// The worker starts on the result's current row: it renders the row into a block (RenderRow), moves
// on (MoveNext, false after the last row) and hands full blocks over; a failure of MoveNext reaches
// the taker after the rows before it. The taker reads the rows with HasRow, Value and Next on its
// own thread. Stop (also by the destructor) cancels the queue, interrupts a fetch that is still
// waiting after a short grace (CancelFetch, called from the taker's thread) and joins the worker: no
// worker outlives its result, and the result is the worker's alone from Start to Stop.

#include "engine/URowBlockQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace zandolin {

class TRowFetcher {
public:
    struct TSource {
        std::function<bool()> AtRow;               // whether the result stands on a row
        std::function<void(TRowBlock&)> RenderRow; // appends the current row's values
        std::function<bool()> MoveNext;            // the next row; false after the last
        std::function<void()> CancelFetch;         // interrupts MoveNext from another thread
    };

    TRowFetcher(int columnCount, TSource source, TRowBlockQueue::TLimits limits = {});
    ~TRowFetcher();
    TRowFetcher(const TRowFetcher&) = delete;
    TRowFetcher& operator=(const TRowFetcher&) = delete;

    // Called on the taker's thread while it waits for rows (see TRowBlockQueue::Take); set on the
    // taker's thread, before it first asks for a row (the worker never reads it).
    void ServeWhileWaiting(std::function<void()> serve) { WhileWaiting = std::move(serve); }
    void Start();
    void Stop();

    // Taker side.
    bool HasRow();
    // Moves to the next row; raises the error that ended the fetching at the row where it happened.
    void Next();
    // The current row's value of a column (its range checked by the caller).
    const TRowBlock::TValue& Value(int column) const { return Block->Value(Row, column); }
    const TRowBlock& CurrentBlock() const { return *Block; }

    const TRowBlockQueue& Queue() const { return FQueue; }

    // Fetching on a worker thread is on unless the environment variable ZANDOLIN_FETCH_THREAD is
    // 0, off or no: then the converting thread fetches as it reads (for diagnosis).
    static bool Enabled();

    // How long Stop lets a fetch under way end by itself before it interrupts it.
    static constexpr std::chrono::milliseconds CancelGrace{100};

private:
    void Run();
    void Fetch(std::unique_ptr<TRowBlock>& block);
    bool MoveNext();
    void Advance();

    TSource Source;
    std::function<void()> WhileWaiting;
    TRowBlockQueue FQueue;
    std::thread Worker;
    std::promise<void> WorkerEnding;
    std::future<void> WorkerEnded = WorkerEnding.get_future();
    std::atomic<bool> InFetch = false; // the worker is inside MoveNext
    // The taker's position.
    bool Started = false;
    std::unique_ptr<TRowBlock> Block;
    int64_t Row = 0;
};

} // namespace zandolin
