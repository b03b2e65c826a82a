/*
 * Decides whether a reader's open result is read in key ranges on several connections, and builds
 * one statement per range. PlanKeySplit first rejects too few connections, too few rows or no
 * connection; then, with the thread's log silenced, Plan opens its own connection like the
 * reader's, finds the key column, reads the key's minimum and maximum on it, and turns the row
 * count into boundaries and statements. Any exception while planning is logged once and the result
 * is read whole.
 */
#include "engine/UKeySplit.h"

#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "engine/URangeReader.h"
#include "engine/UUniDBReader.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfo.h"

#include <algorithm>
#include <cstdlib>

namespace zandolin {

namespace {

// The floor of RangeCount's rows per range, however wide a row is.
constexpr int64_t MinRangeRows = 1000;

// What planning reads (the table's description, the key's bounds) was read by the run before or is
// not the run's to report: the log stays that of a run on one connection.
class TQuietPlanning {
public:
    // Silent only while this object lives: the destructor turns the thread's log back on, also
    // when planning throws.
    TQuietPlanning() { TLogger::SetThreadSilent(true); }
    ~TQuietPlanning() { TLogger::SetThreadSilent(false); }
    TQuietPlanning(const TQuietPlanning&) = delete;
    TQuietPlanning& operator=(const TQuietPlanning&) = delete;

private:
    TRunInfoCapture Notes;
};

// A named column always wins; a query without one gets an empty name, which ends planning.
// Otherwise it is the first primary key column, and empty when the table has no description or no
// key.
std::string KeyColumnOf(TUniConnection& connection, const TKeySplitRequest& request) {
    if (!request.Column.empty() || request.Table.empty())
        return request.Column;
    const std::unique_ptr<TTableInfo> info =
        TDBObjectFactory::CreateDictionary(&connection)->GetTableInfo(request.Schema, request.Table);
    const std::vector<std::string> key = info ? info->KeyColumns() : std::vector<std::string>();
    return key.empty() ? std::string() : key.front();
}

// The key's minimum or maximum when the key is a whole number that has one.
std::optional<int64_t> KeyBound(TUniConnection& connection, std::string_view function, std::string_view key,
                                std::string_view from) {
    std::optional<int64_t> bound;
    ForEachRow(connection,
               "select " + std::string(function) + "(" + std::string(key) + ") from " + std::string(from),
               [&](const TUniFields& row) {
                   const TUniField& field = row[0];
                   // A NULL bound (no keyed rows), a boolean or any value that is not a 64-bit
                   // integer leaves the bound unset, and Plan gives up.
                   if (!field.IsNull() && field.Rep() == TUniValueRep::Int64 && field.DataType() != ftBoolean)
                       bound = field.AsLargeInt();
               });
    return bound;
}

std::optional<TKeySplit> Plan(TUniDBReader& reader, const TKeySplitRequest& request) {
    TKeySplit split;
    split.Connections = request.Connections;
    // The planning connection is returned in the split, not closed here.
    split.Connection = reader.GetConnection()->NewLike();
    split.Connection->Connect();
    const std::string column = KeyColumnOf(*split.Connection, request);
    if (column.empty())
        return std::nullopt;
    const TDBHelper& helper = *reader.GetDBHelper();
    const std::string key = helper.QuoteIdentifier(column);
    const bool query = request.Table.empty();
    // A query becomes a derived table, so that min, max and the range statements can select from
    // it.
    const std::string from =
        query ? "(" + reader.Sql + ") zandolin_range" : helper.QualifyName(request.Schema, request.Table);
    const std::optional<int64_t> min = KeyBound(*split.Connection, "min", key, from);
    const std::optional<int64_t> max = KeyBound(*split.Connection, "max", key, from);
    if (!min || !max)
        return std::nullopt;
    // Each queued row costs its own bytes plus one value slot per column.
    const auto queuedBytesPerRow =
        static_cast<int64_t>(request.BytesPerRow + reader.GetColumnCount() * sizeof(TRowBlock::TValue));
    const std::vector<int64_t> bounds =
        KeyBoundaries(*min, *max, RangeCount(reader.GetRowCount(), queuedBytesPerRow, request.Connections));
    if (bounds.empty())
        return std::nullopt;
    split.Statements = RangeStatements(query ? "select * from " + from : reader.Sql, key, bounds);
    return split;
}

} // namespace

int64_t SplitMinRows() {
    const char* value = std::getenv("ZANDOLIN_SPLIT_MIN_ROWS");
    // An unset variable, one that does not parse (read as -1) or a negative value falls back to
    // DefaultSplitMinRows.
    const int64_t rows = value ? StrToInt64Def(value, -1) : -1;
    return rows >= 0 ? rows : DefaultSplitMinRows;
}

std::optional<TKeySplit> PlanKeySplit(TUniDBReader& reader, const TKeySplitRequest& request) {
    if (request.Connections < 2 || reader.GetRowCount() < SplitMinRows() || !reader.GetConnection())
        return std::nullopt;
    try {
        TQuietPlanning quiet;
        return Plan(reader, request);
    } catch (const std::exception& error) {
        TLog::GetLogger().Info("{} is read on one connection: its key ranges could not be planned: {}",
                               request.Table.empty() ? std::string("The query") : request.Table,
                               error.what());
        return std::nullopt;
    }
}

// Rows are divided by the rows that fit one range queue, rounding up, and never yield fewer ranges
// than connections: 5000 rows at 1000 rows per range with 8 connections gives 8, not 5.
int64_t RangeCount(int64_t rows, int64_t bytesPerRow, int connections) {
    const int64_t rangeRows = std::max<int64_t>(static_cast<int64_t>(TRangeReader::RangeQueueBytes) /
                                                    std::max<int64_t>(bytesPerRow, 1),
                                                MinRangeRows);
    return std::max<int64_t>((rows + rangeRows - 1) / rangeRows, connections);
}

// Example: min 1, max 10, 3 ranges gives span 10 and bounds 1+10/3=4 and 1+20/3=7. Capping the
// count at the span keeps bounds distinct: min 1, max 2, 5 ranges gives only {2}. The 128-bit math
// keeps span and span*i from overflowing.
std::vector<int64_t> KeyBoundaries(int64_t min, int64_t max, int64_t ranges) {
    std::vector<int64_t> bounds;
    if (max <= min || ranges < 2)
        return bounds;
    const __int128 span = static_cast<__int128>(max) - min + 1;
    const __int128 count = std::min<__int128>(ranges, span);
    for (__int128 i = 1; i < count; ++i)
        bounds.push_back(static_cast<int64_t>(min + span * i / count));
    return bounds;
}

std::vector<std::string> RangeStatements(std::string_view select, std::string_view key,
                                         const std::vector<int64_t>& boundaries) {
    const std::string head = std::string(select) + " where ";
    const std::string k(key);
    // With no boundaries the select runs unchanged as the only statement.
    if (boundaries.empty())
        return {std::string(select)};
    // The rows without a key first, where an ascending key puts them; a range of their own keeps each
    // statement one seek of the key's index.
    std::vector<std::string> statements{head + k + " is null"};
    // For bounds {4,7} the statements are: key is null, key < 4, key >= 4 and key < 7, key >= 7.
    statements.push_back(head + k + " < " + std::to_string(boundaries.front()));
    for (size_t i = 1; i < boundaries.size(); ++i)
        statements.push_back(head + k + " >= " + std::to_string(boundaries[i - 1]) + " and " + k + " < " +
                             std::to_string(boundaries[i]));
    statements.push_back(head + k + " >= " + std::to_string(boundaries.back()));
    return statements;
}

} // namespace zandolin
