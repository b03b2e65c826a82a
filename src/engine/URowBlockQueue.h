#pragma once
// Rows handed from the thread that fetches a source to the thread that converts them.
//
// The fetching thread writes rows into a block (each value's text, a binary value's raw bytes or a
// number as itself, with its null mark) and pushes the block; the converting thread takes the blocks in order
// and gives each spent block back for reuse. The queue holds few blocks and few bytes: the fetcher waits
// while the blocks queued and the one being converted fill the byte limit, so memory stays flat however long
// the source, and a row larger than the limit travels alone, with no second one fetched beside it. A failure
// of the fetcher is raised to the taker after the rows fetched before it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TRowBlock {
public:
    enum class TNumber : uint8_t { None, Integer, Real };
    struct TValue {
        size_t Offset = 0;
        size_t Length = 0;
        bool Null = false;
        bool Binary = false;            // Bytes holds the raw bytes
        TNumber Number = TNumber::None; // the value is the number in Integer or Real, no text
        int Error = -1;                 // index into Errors when the value could not be read
        int64_t Integer = 0;
        double Real = 0;
    };

    explicit TRowBlock(int columnCount) : ColumnCount(columnCount) {}

    void Clear();
    void AddNull();
    void AddText(std::string_view text, bool binary);
    void AddInteger(int64_t number);
    void AddReal(double number);
    void AddError(std::exception_ptr error);

    int64_t RowCount() const {
        return ColumnCount > 0 ? static_cast<int64_t>(Values.size()) / ColumnCount : 0;
    }
    size_t ByteSize() const { return Bytes.size() + Values.size() * sizeof(TValue); }
    size_t Capacity() const { return Bytes.capacity() + Values.capacity() * sizeof(TValue); }
    int GetColumnCount() const { return ColumnCount; }
    const TValue& Value(int64_t row, int column) const { return Values[row * ColumnCount + column]; }
    std::string_view Text(const TValue& value) const { return {Bytes.data() + value.Offset, value.Length}; }
    [[noreturn]] void RaiseError(const TValue& value) const;

private:
    int ColumnCount;
    std::string Bytes;
    std::vector<TValue> Values;
    std::vector<std::exception_ptr> Errors;
};

class TRowBlockQueue {
public:
    struct TLimits {
        int64_t RowsPerBlock = 256;
        size_t BytesPerBlock = 256 * 1024;
        size_t MaxBlocks = 8;              // queued, not yet taken
        size_t MaxBytes = 8 * 1024 * 1024; // queued plus the block being converted
    };

    TRowBlockQueue(int columnCount, TLimits limits);
    TRowBlockQueue(const TRowBlockQueue&) = delete;
    TRowBlockQueue& operator=(const TRowBlockQueue&) = delete;

    // Fetcher side.
    // An empty block: a spent one given back, or a new one.
    std::unique_ptr<TRowBlock> EmptyBlock();
    // Whether the block should go now: it is full, or the taker waits for rows.
    bool ShouldPush(const TRowBlock& block) const;
    // Hands the block over, waiting while the queue is full; false once the taker has cancelled.
    bool Push(std::unique_ptr<TRowBlock> block);
    // Waits until there is room for more rows; false once the taker has cancelled.
    bool WaitForRoom();
    // No more blocks; a given error is raised to the taker after the last block.
    void Finish(std::exception_ptr error = nullptr);

    // Taker side.
    // Gives the spent block back and waits for the next; nullptr after the last one; raises the
    // fetcher's error in its place. While it waits, whileWaiting (when given) is called every
    // WaitSlice without the lock, so the taker's thread can serve its window during a slow fetch.
    std::unique_ptr<TRowBlock> Take(std::unique_ptr<TRowBlock> spent,
                                    const std::function<void()>& whileWaiting = {});
    static constexpr std::chrono::milliseconds WaitSlice{10};
    // The taker stops: a waiting fetcher wakes, and Push and WaitForRoom answer false from now on.
    void Cancel();
    bool Cancelled() const;

    const TLimits& Limits() const { return FLimits; }
    // Most bytes ever queued plus held at once (for tests of the bound).
    size_t PeakBytes() const;

private:
    bool Full() const;

    const int ColumnCount;
    const TLimits FLimits;
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::unique_ptr<TRowBlock>> Queued;
    std::vector<std::unique_ptr<TRowBlock>> Spent;
    size_t QueuedBytes = 0;
    size_t HeldBytes = 0; // the block the taker converts
    size_t Peak = 0;
    bool Finished = false;
    bool IsCancelled = false;
    std::atomic<bool> TakerWaiting = false; // read by the fetcher after every row, without the lock
    std::exception_ptr Error;
};

} // namespace zandolin
