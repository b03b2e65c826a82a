/*
 * Reads a query's rows on demand into a temporary file in blocks of 64 and shows them through a
 * layer of edits. FetchOne encodes each row into the pending block and writes the block to the
 * file when it is full. Row maps a shown index through the spans (Locate) to an inserted row, a
 * replaced row or a row read; a row read comes from the pending block, the cache of decoded blocks
 * or the file. InsertRow and DeleteRow reshape the spans with SplitAt, and FShift keeps the shown
 * count in step.
 */
#include "db/UQueryRowStore.h"

#include "base/UException.h"
#include "platform/uni/UUniQuery.h"

#include <cerrno>
#include <cstring>

namespace zandolin {

namespace {

// Marks a NULL in the encoding; an empty value has length 0, so NULL and empty stay distinct.
constexpr uint32_t NullLength = 0xFFFFFFFF;

std::optional<std::string_view> ValueOf(const TUniField& field) {
    if (field.IsNull())
        return std::nullopt;
    return field.Rep() == TUniValueRep::Bytes ? field.AsBytes() : field.AsStringView();
}

void AppendValue(std::string& out, std::optional<std::string_view> value) {
    // Each value is a 4-byte length in host byte order followed by its bytes; a NULL has the
    // length and no bytes.
    uint32_t length = value ? static_cast<uint32_t>(value->size()) : NullLength;
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (value)
        out.append(*value);
}

// Reads the rows written by AppendValue from `data`.
std::vector<TResultRow> DecodeRows(std::string_view data, int columns) {
    // The data holds whole rows of exactly `columns` values each, as FetchOne wrote them.
    std::vector<TResultRow> rows;
    size_t at = 0;
    while (at < data.size()) {
        TResultRow row(columns);
        for (auto& value : row) {
            uint32_t length;
            std::memcpy(&length, data.data() + at, sizeof length);
            at += sizeof length;
            // A NULL stays nullopt and takes no bytes.
            if (length == NullLength)
                continue;
            value.emplace(data.substr(at, length));
            at += length;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

[[noreturn]] void FileError(const char* what) {
    throw EInOutError(std::string("Temporary result file: ") + what + ": " + std::strerror(errno));
}

} // namespace

TQueryRowStore::TQueryRowStore(TUniQuery& query) : Query(query), FFile(std::tmpfile()) {
    if (!FFile)
        FileError("cannot create");
    for (const auto& field : Query.Fields())
        FColumns.push_back(field->Desc());
    // All slots exist from the start with Block -1 and LastUse 0, so CacheSlot can take front()
    // and fills empty slots first.
    FCache.resize(CachedBlocks);
}

TQueryRowStore::~TQueryRowStore() {
    std::fclose(FFile);
}

int64_t TQueryRowStore::FetchedRows() const {
    std::lock_guard lock(Lock);
    return Shown();
}

bool TQueryRowStore::AtEnd() const {
    std::lock_guard lock(Lock);
    return QueryAtEnd();
}

bool TQueryRowStore::QueryAtEnd() const {
    // Detached is checked first, so a detached store does not touch the query again.
    return Detached || !Query.Active() || Query.Eof();
}

// The lock is taken for each row: a reader of rows already read waits at most for one fetch.
int64_t TQueryRowStore::FetchMore(int64_t count) {
    int64_t read = 0;
    for (; read < count; ++read) {
        std::lock_guard lock(Lock);
        if (QueryAtEnd())
            break;
        FetchOne();
    }
    return read;
}

// Takes no lock; only Row calls it, and Row already holds the lock.
int64_t TQueryRowStore::FetchRows(int64_t count) {
    int64_t read = 0;
    for (; read < count && !QueryAtEnd(); ++read)
        FetchOne();
    return read;
}

TResultRow CurrentRow(const TUniQuery& query) {
    TResultRow row;
    for (const auto& field : query.Fields()) {
        std::optional<std::string_view> value = ValueOf(*field);
        row.emplace_back(value ? std::optional<std::string>(*value) : std::nullopt);
    }
    return row;
}

void TQueryRowStore::FetchOne() {
    // The row is kept both encoded, for the file, and decoded in FPendingRows, so rows of the
    // unwritten block are served from memory.
    TResultRow row = CurrentRow(Query);
    for (const auto& value : row)
        AppendValue(FPending, value ? std::optional<std::string_view>(*value) : std::nullopt);
    FPendingRows.push_back(std::move(row));
    ++FFetched;
    // The 64th row read writes block 0 to the file and leaves the pending block empty for block 1.
    if (static_cast<int64_t>(FPendingRows.size()) == BlockRows)
        WritePendingBlock();
    // The query moves on only after its row is stored, so its current row is the next one not yet
    // read.
    Query.Next();
}

void TQueryRowStore::WritePendingBlock() {
    // The seek is needed because Block's reads move the file position; every block is appended at
    // FFileSize.
    if (std::fseek(FFile, static_cast<long>(FFileSize), SEEK_SET) != 0 ||
        std::fwrite(FPending.data(), 1, FPending.size(), FFile) != FPending.size())
        FileError("cannot write");
    FBlockOffsets.push_back(FFileSize);
    FFileSize += FPending.size();
    FPending.clear();
    FPendingRows.clear();
}

std::optional<TResultRow> TQueryRowStore::Row(int64_t index) {
    std::lock_guard lock(Lock);
    if (index < 0)
        return std::nullopt;
    // Reads just enough: with 100 rows shown and index 150, it fetches 51 rows. A query that ends
    // sooner leaves the index past the end, and the next check returns nullopt.
    if (index >= Shown())
        FetchRows(index - Shown() + 1);
    if (index >= Shown())
        return std::nullopt;
    TPlace place = Locate(index);
    // An inserted row comes first, then a replacement of a row read, then the row as it was read.
    if (place.Inserted)
        return FInserted[place.Index];
    if (auto replaced = FReplaced.find(place.Index); replaced != FReplaced.end())
        return replaced->second;
    // A row read sits at Index%64 in block Index/64: row 130 is row 2 of block 2.
    const std::vector<TResultRow>& rows = Block(place.Index / BlockRows);
    return rows[place.Index % BlockRows];
}

// Takes no lock, so it can reach a fetch that holds the lock.
void TQueryRowStore::Cancel() {
    if (!Detached)
        Query.Cancel();
}

void TQueryRowStore::Detach() {
    std::lock_guard lock(Lock);
    Detached = true;
}

void TQueryRowStore::ReplaceRow(int64_t index, TResultRow row) {
    std::lock_guard lock(Lock);
    TPlace place = Locate(index);
    // Replacements are kept by the index of the row read, so later inserts and deletes do not move
    // them.
    if (place.Inserted)
        FInserted[place.Index] = std::move(row);
    else
        FReplaced[place.Index] = std::move(row);
}

void TQueryRowStore::InsertRow(int64_t index, TResultRow row) {
    std::lock_guard lock(Lock);
    // With no spans, inserting at 3 makes a span {0,3} of rows read and sets FTail to 3; the new
    // span goes at position 1, and shown row 4 is then row read 3.
    size_t span = SplitAt(index);
    FInserted.push_back(std::move(row));
    FSpans.insert(FSpans.begin() + static_cast<ptrdiff_t>(span),
                  TSpan{static_cast<int64_t>(FInserted.size()) - 1, 1, true});
    ++FShift;
}

void TQueryRowStore::DeleteRow(int64_t index) {
    std::lock_guard lock(Lock);
    size_t span = SplitAt(index);
    // Cutting at index and at index + 1 isolates the row in a span of its own, which is then
    // erased. With no spans, deleting row 5 leaves span {0,5} and FTail 6, so shown row 5 becomes
    // row read 6.
    SplitAt(index + 1);
    FSpans.erase(FSpans.begin() + static_cast<ptrdiff_t>(span));
    --FShift;
}

TQueryRowStore::TPlace TQueryRowStore::Locate(int64_t index) const {
    int64_t at = 0;
    for (const TSpan& span : FSpans) {
        if (index < at + span.Count)
            return {span.Inserted, span.First + (index - at)};
        at += span.Count;
    }
    // Past all spans, the rows read continue from FTail.
    return {false, FTail + (index - at)};
}

// Makes a span begin at shown row `index` (at most Shown()) and returns it (FSpans.size() when
// the index is past the spans).
size_t TQueryRowStore::SplitAt(int64_t index) {
    int64_t at = 0;
    for (size_t i = 0; i < FSpans.size(); ++i) {
        if (index == at)
            return i;
        TSpan& span = FSpans[i];
        // Inserted spans hold one row and are caught by the check above, so only a run of rows
        // read is ever cut here.
        if (index < at + span.Count) { // inside a run of rows read: cut it in two
            int64_t head = index - at;
            TSpan rest{span.First + head, span.Count - head, false};
            span.Count = head;
            FSpans.insert(FSpans.begin() + static_cast<ptrdiff_t>(i) + 1, rest);
            return i + 1;
        }
        at += span.Count;
    }
    // The rows read up to `index` become an explicit span so that the boundary has a place, and
    // FTail moves past them.
    if (index > at) {
        FSpans.push_back({FTail, index - at, false});
        FTail += index - at;
    }
    return FSpans.size();
}

const std::vector<TResultRow>& TQueryRowStore::Block(int64_t block) {
    // The block after the last written one is the pending block, still in memory.
    if (block == static_cast<int64_t>(FBlockOffsets.size()))
        return FPendingRows;
    for (auto& cached : FCache)
        if (cached.Block == block) {
            cached.LastUse = ++FUseCounter;
            return cached.Rows;
        }
    // A block ends where the next one begins; the last one ends at the end of the file.
    uint64_t begin = FBlockOffsets[block];
    uint64_t end =
        block + 1 < static_cast<int64_t>(FBlockOffsets.size()) ? FBlockOffsets[block + 1] : FFileSize;
    std::string data(end - begin, '\0');
    if (std::fseek(FFile, static_cast<long>(begin), SEEK_SET) != 0 ||
        std::fread(data.data(), 1, data.size(), FFile) != data.size())
        FileError("cannot read");
    TCachedBlock& slot = CacheSlot();
    slot.Block = block;
    slot.LastUse = ++FUseCounter;
    slot.Rows = DecodeRows(data, ColumnCount());
    return slot.Rows;
}

TQueryRowStore::TCachedBlock& TQueryRowStore::CacheSlot() {
    // Takes the least recently used slot, the one with the smallest LastUse; an empty slot, with
    // LastUse 0, goes first.
    TCachedBlock* oldest = &FCache.front();
    for (auto& cached : FCache)
        if (cached.LastUse < oldest->LastUse)
            oldest = &cached;
    return *oldest;
}

} // namespace zandolin
