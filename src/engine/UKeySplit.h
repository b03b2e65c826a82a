#pragma once
// Whether and how a large source is read in key ranges on several connections (TRangeReader): on a
// whole-number key, a table's by default the first column of its primary key (an index the server
// seeks), or the column the session names. The ranges cut the span between the key's minimum and
// maximum into pieces of about a range queue's bytes, at least one per connection; a range before
// them holds the rows without a key, the first everything below and the last everything above, so
// every row is in exactly one.

#include "platform/uni/UUniConnection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TUniDBReader;

struct TKeySplitRequest {
    int Connections = 1;
    std::string Column; // named by the session; empty: the table's first key column
    std::string Schema;
    std::string Table; // empty: the reader runs a query, split only on a named column
    int64_t BytesPerRow = 0;
};

struct TKeySplit {
    std::unique_ptr<TUniConnection> Connection; // opened to plan the ranges, the first range's
    std::vector<std::string> Statements;        // one per range, in key order
    int Connections = 1;
};

// The ranges of the reader's open result, or nothing when it is read whole: fewer rows than
// SplitMinRows, no whole-number key, a key of one value. A failure to plan is logged and the result
// is read whole.
std::optional<TKeySplit> PlanKeySplit(TUniDBReader& reader, const TKeySplitRequest& request);

// Sources with fewer rows are read whole: the connections would cost more than they bring. The
// environment variable ZANDOLIN_SPLIT_MIN_ROWS sets another threshold (for tests and diagnosis).
int64_t SplitMinRows();
constexpr int64_t DefaultSplitMinRows = 100000;

// How many ranges `rows` rows are cut into.
int64_t RangeCount(int64_t rows, int64_t bytesPerRow, int connections);
// The ranges' inner bounds between the key's minimum and maximum, ascending and distinct; empty
// for a single range.
std::vector<int64_t> KeyBoundaries(int64_t min, int64_t max, int64_t ranges);
// One statement per range: `select` (which has no WHERE) narrowed by the quoted key.
std::vector<std::string> RangeStatements(std::string_view select, std::string_view key,
                                         const std::vector<int64_t>& boundaries);

} // namespace zandolin
