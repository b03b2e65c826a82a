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
    const int64_t wanted = rowCount < 0 ? maxRows : std::min<int64_t>(rowCount, maxRows);
    std::string text;
    for (int64_t row = 0; row < wanted; ++row) {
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

} // namespace zandolin
