#include "db/UQueryRowStore.h"

#include "base/UException.h"
#include "platform/uni/UUniQuery.h"

#include <cerrno>
#include <cstring>

namespace zandolin {

namespace {

constexpr uint32_t NullLength = 0xFFFFFFFF;

std::optional<std::string_view> ValueOf(const TUniField& field) {
    if (field.IsNull())
        return std::nullopt;
    return field.Rep() == TUniValueRep::Bytes ? field.AsBytes() : field.AsStringView();
}

void AppendValue(std::string& out, std::optional<std::string_view> value) {
    uint32_t length = value ? static_cast<uint32_t>(value->size()) : NullLength;
    out.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (value)
        out.append(*value);
}

// Reads the rows written by AppendValue from `data`.
std::vector<TResultRow> DecodeRows(std::string_view data, int columns) {
    std::vector<TResultRow> rows;
    size_t at = 0;
    while (at < data.size()) {
        TResultRow row(columns);
        for (auto& value : row) {
            uint32_t length;
            std::memcpy(&length, data.data() + at, sizeof length);
            at += sizeof length;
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
    FCache.resize(CachedBlocks);
}

TQueryRowStore::~TQueryRowStore() {
    std::fclose(FFile);
}

bool TQueryRowStore::AtEnd() const {
    return !Query.Active() || Query.Eof();
}

int64_t TQueryRowStore::FetchMore(int64_t count) {
    int64_t read = 0;
    while (read < count && !AtEnd()) {
        FetchOne();
        ++read;
    }
    return read;
}

void TQueryRowStore::FetchOne() {
    TResultRow row;
    row.reserve(FColumns.size());
    for (const auto& field : Query.Fields()) {
        std::optional<std::string_view> value = ValueOf(*field);
        AppendValue(FPending, value);
        row.emplace_back(value ? std::optional<std::string>(*value) : std::nullopt);
    }
    FPendingRows.push_back(std::move(row));
    ++FFetched;
    if (static_cast<int64_t>(FPendingRows.size()) == BlockRows)
        WritePendingBlock();
    Query.Next();
}

void TQueryRowStore::WritePendingBlock() {
    if (std::fseek(FFile, static_cast<long>(FFileSize), SEEK_SET) != 0 ||
        std::fwrite(FPending.data(), 1, FPending.size(), FFile) != FPending.size())
        FileError("cannot write");
    FBlockOffsets.push_back(FFileSize);
    FFileSize += FPending.size();
    FPending.clear();
    FPendingRows.clear();
}

const TResultRow* TQueryRowStore::Row(int64_t index) {
    if (index < 0)
        return nullptr;
    if (index >= FFetched)
        FetchMore(index - FFetched + 1);
    if (index >= FFetched)
        return nullptr;
    if (auto replaced = FReplaced.find(index); replaced != FReplaced.end())
        return &replaced->second;
    const std::vector<TResultRow>& rows = Block(index / BlockRows);
    return &rows[index % BlockRows];
}

void TQueryRowStore::Cancel() {
    Query.Cancel();
}

void TQueryRowStore::ReplaceRow(int64_t index, TResultRow row) {
    FReplaced[index] = std::move(row);
}

const std::vector<TResultRow>& TQueryRowStore::Block(int64_t block) {
    if (block == static_cast<int64_t>(FBlockOffsets.size()))
        return FPendingRows;
    for (auto& cached : FCache)
        if (cached.Block == block) {
            cached.LastUse = ++FUseCounter;
            return cached.Rows;
        }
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
    TCachedBlock* oldest = &FCache.front();
    for (auto& cached : FCache)
        if (cached.LastUse < oldest->LastUse)
            oldest = &cached;
    return *oldest;
}

} // namespace zandolin
