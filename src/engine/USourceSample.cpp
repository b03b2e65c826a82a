/*
 * Reads a reader's first rows and column names as texts, and estimates from such rows the average
 * bytes a row takes when stored.
 */
#include "engine/USourceSample.h"

#include "engine/UDataReader.h"

#include <algorithm>

namespace zandolin {

TSourceSample ReadSourceSample(TDataReader& reader, int maxRows) {
    TSourceSample sample;
    const int64_t rowCount = reader.GetRowCount();
    const int columnCount = reader.GetColumnCount();
    for (int i = 0; i < columnCount; ++i)
        sample.Columns.Add(reader.GetColumnName(i));
    // A negative count means the source cannot count its rows, so up to maxRows are tried; a count
    // of 3 with maxRows 10 reads at most 3.
    const int64_t wanted = rowCount < 0 ? maxRows : std::min<int64_t>(rowCount, maxRows);
    std::string text;
    for (int64_t row = 0; row < wanted; ++row) {
        // The reader already stands on the first row, so it moves only before each later row.
        if (row > 0)
            reader.Next();
        if (!reader.HasNext())
            break;
        auto& values = sample.Rows.emplace_back();
        for (int i = 0; i < columnCount; ++i) {
            reader.GetValue(i, text);
            values.push_back(text);
        }
    }
    return sample;
}

int64_t StoredBytesPerRow(const TSampleRows& rows) {
    constexpr int64_t RowOverhead = 12; // the row's key, its cell header and its cell pointer
    if (rows.empty())
        return 0;
    int64_t total = 0;
    for (const auto& row : rows) {
        total += RowOverhead;
        for (const std::string& value : row)
            total += static_cast<int64_t>(value.size()) + 1;
    }
    const auto count = static_cast<int64_t>(rows.size());
    // Rounds up: a total of 25 over 2 rows gives 13.
    return (total + count - 1) / count;
}

} // namespace zandolin
