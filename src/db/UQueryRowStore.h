#pragma once
// The rows of an open query, read on demand and kept in a temporary file, so that a result of
// millions of rows can be shown a screen at a time: memory holds a few blocks of rows, the file
// holds what was read, and any row read once can be read again without asking the database.
//
// One thread may read further rows (FetchMore) while another reads, edits, inserts or deletes rows:
// every member but Cancel, ColumnCount and Column takes the store's lock, a fetch one row at a time,
// and rows are handed out as copies, so none changes or goes while its reader holds it.

#include "platform/uni/UUniFields.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zandolin {

class TUniQuery;

// One value per column; nullopt is NULL. Binary values hold their raw bytes.
using TResultRow = std::vector<std::optional<std::string>>;

// The values of the query's current row.
TResultRow CurrentRow(const TUniQuery& query);

class TQueryRowStore {
public:
    // `query` is open and stays open (not owned) while the store reads from it.
    explicit TQueryRowStore(TUniQuery& query);
    ~TQueryRowStore();
    TQueryRowStore(const TQueryRowStore&) = delete;
    TQueryRowStore& operator=(const TQueryRowStore&) = delete;

    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    const TUniField::TDesc& Column(int index) const { return FColumns[index]; }
    // The rows read so far, with those inserted and without those deleted.
    int64_t FetchedRows() const;
    // True once the query has no more rows.
    bool AtEnd() const;
    // Reads up to `count` further rows from the query; returns how many it read.
    int64_t FetchMore(int64_t count);
    // The row at the zero-based index, reading forward as far as needed; nullopt past the last row.
    std::optional<TResultRow> Row(int64_t index);
    // From another thread: a fetch waiting for the server fails now.
    void Cancel();
    // The store leaves the query (which moves on to another result): it keeps the rows read and
    // reads no more.
    void Detach();
    // The row as it is now in the database (after an edit was posted).
    void ReplaceRow(int64_t index, TResultRow row);
    // A row that is not in the query's result (a new one) becomes row `index` (at most FetchedRows());
    // the rows from there on move one down.
    void InsertRow(int64_t index, TResultRow row);
    // Row `index` (a row read) leaves the result; the rows after it move one up.
    void DeleteRow(int64_t index);

private:
    // A run of rows as shown: rows read from the query (`First` is the index of the first) or one
    // inserted row (`First` is its index in FInserted). The shown rows after the last span are the
    // rows read from FTail on; without inserts and deletes there are no spans.
    struct TSpan {
        int64_t First;
        int64_t Count;
        bool Inserted;
    };
    struct TPlace {
        bool Inserted;
        int64_t Index; // in FInserted, or the index of the row read
    };
    static constexpr int64_t BlockRows = 64;
    static constexpr size_t CachedBlocks = 32;
    struct TCachedBlock {
        int64_t Block = -1;
        uint64_t LastUse = 0;
        std::vector<TResultRow> Rows;
    };

    int64_t Shown() const { return FFetched + FShift; }
    bool QueryAtEnd() const;
    int64_t FetchRows(int64_t count);
    void FetchOne();
    void WritePendingBlock();
    const std::vector<TResultRow>& Block(int64_t block);
    TCachedBlock& CacheSlot();
    TPlace Locate(int64_t index) const;
    size_t SplitAt(int64_t index);

    TUniQuery& Query;
    std::vector<TUniField::TDesc> FColumns; // set once, read without the lock
    std::atomic<bool> Detached = false;     // the query is no longer the store's
    mutable std::mutex Lock;                // guards the query's rows and every field below
    std::FILE* FFile;
    uint64_t FFileSize = 0;
    std::vector<uint64_t> FBlockOffsets; // file offset of each written block
    std::string FPending;                // the rows of the block not yet written
    std::vector<TResultRow> FPendingRows;
    int64_t FFetched = 0;
    std::vector<TCachedBlock> FCache;
    uint64_t FUseCounter = 0;
    std::map<int64_t, TResultRow> FReplaced; // by the index of the row read
    std::vector<TSpan> FSpans;
    int64_t FTail = 0;
    std::vector<TResultRow> FInserted;
    int64_t FShift = 0; // rows inserted less rows deleted
};

} // namespace zandolin
