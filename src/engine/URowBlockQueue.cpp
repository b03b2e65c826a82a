#include "engine/URowBlockQueue.h"

#include <algorithm>

namespace zandolin {

void TRowBlock::Clear() {
    Bytes.clear();
    Values.clear();
    Errors.clear();
}

void TRowBlock::AddNull() {
    TValue& value = Values.emplace_back();
    value.Offset = Bytes.size();
    value.Null = true;
}

void TRowBlock::AddText(std::string_view text, bool binary) {
    TValue& value = Values.emplace_back();
    value.Offset = Bytes.size();
    value.Length = text.size();
    value.Binary = binary;
    Bytes.append(text);
}

void TRowBlock::AddInteger(int64_t number) {
    TValue& value = Values.emplace_back();
    value.Offset = Bytes.size();
    value.Number = TNumber::Integer;
    value.Integer = number;
}

void TRowBlock::AddReal(double number) {
    TValue& value = Values.emplace_back();
    value.Offset = Bytes.size();
    value.Number = TNumber::Real;
    value.Real = number;
}

void TRowBlock::AddError(std::exception_ptr error) {
    TValue& value = Values.emplace_back();
    value.Offset = Bytes.size();
    value.Error = static_cast<int>(Errors.size());
    Errors.push_back(std::move(error));
}

void TRowBlock::RaiseError(const TValue& value) const {
    std::rethrow_exception(Errors[value.Error]);
}

TRowBlockQueue::TRowBlockQueue(int columnCount, TLimits limits) : ColumnCount(columnCount), FLimits(limits) {}

std::unique_ptr<TRowBlock> TRowBlockQueue::EmptyBlock() {
    {
        std::lock_guard lock(Mutex);
        if (!Spent.empty()) {
            std::unique_ptr<TRowBlock> block = std::move(Spent.back());
            Spent.pop_back();
            return block;
        }
    }
    return std::make_unique<TRowBlock>(ColumnCount);
}

bool TRowBlockQueue::ShouldPush(const TRowBlock& block) const {
    return block.RowCount() >= FLimits.RowsPerBlock || block.ByteSize() >= FLimits.BytesPerBlock ||
           TakerWaiting.load(std::memory_order_relaxed);
}

// Full while the queue holds its most blocks or bytes; an empty queue always takes a block, or a
// taker waiting for rows would wait for ever.
bool TRowBlockQueue::Full() const {
    return !Queued.empty() &&
           (Queued.size() >= FLimits.MaxBlocks || QueuedBytes + HeldBytes >= FLimits.MaxBytes);
}

bool TRowBlockQueue::Push(std::unique_ptr<TRowBlock> block) {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [&] { return IsCancelled || !Full(); });
    if (IsCancelled)
        return false;
    QueuedBytes += block->ByteSize();
    Queued.push_back(std::move(block));
    Peak = std::max(Peak, QueuedBytes + HeldBytes);
    Changed.notify_all();
    return true;
}

// Before the next row is fetched: a large row held by the taker or waiting in the queue is
// converted first, so no second one is fetched beside it.
bool TRowBlockQueue::WaitForRoom() {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [&] {
        return IsCancelled ||
               (Queued.size() < FLimits.MaxBlocks && QueuedBytes + HeldBytes < FLimits.MaxBytes);
    });
    return !IsCancelled;
}

void TRowBlockQueue::Finish(std::exception_ptr error) {
    std::lock_guard lock(Mutex);
    Finished = true;
    Error = std::move(error);
    Changed.notify_all();
}

std::unique_ptr<TRowBlock> TRowBlockQueue::Take(std::unique_ptr<TRowBlock> spent,
                                                const std::function<void()>& whileWaiting) {
    std::unique_lock lock(Mutex);
    HeldBytes = 0;
    if (spent) {
        // A block that grew for a very large row is not kept for reuse.
        if (spent->Capacity() <= 4 * FLimits.BytesPerBlock) {
            spent->Clear();
            Spent.push_back(std::move(spent));
        }
    }
    if (Queued.empty() && !Finished) {
        TakerWaiting = true;
        Changed.notify_all(); // the fetcher may wait for room that the spent block just made
        const auto ready = [&] { return !Queued.empty() || Finished; };
        if (!whileWaiting)
            Changed.wait(lock, ready);
        while (!Changed.wait_for(lock, WaitSlice, ready)) {
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
        TakerWaiting = false;
    }
    if (Queued.empty()) {
        if (Error)
            std::rethrow_exception(Error);
        return nullptr;
    }
    std::unique_ptr<TRowBlock> block = std::move(Queued.front());
    Queued.pop_front();
    QueuedBytes -= block->ByteSize();
    HeldBytes = block->ByteSize();
    Changed.notify_all();
    return block;
}

void TRowBlockQueue::Cancel() {
    std::lock_guard lock(Mutex);
    IsCancelled = true;
    Changed.notify_all();
}

bool TRowBlockQueue::Cancelled() const {
    std::lock_guard lock(Mutex);
    return IsCancelled;
}

size_t TRowBlockQueue::PeakBytes() const {
    std::lock_guard lock(Mutex);
    return Peak;
}

} // namespace zandolin
