#include "schema/UTableInfo.h"

#include "app/UStrUtil.h"

#include <algorithm>

namespace zandolin {

TTableInfo::TTableInfo(std::string_view schemaName, std::string_view tableName)
    : SchemaName(schemaName), TableName(tableName) {}

void TTableInfo::SetDefaultValue(std::string_view column, std::string_view value, bool isExpression) {
    DefaultValues.SetValue(column, value);
    DefaultExpressions.SetValue(column, isExpression && !value.empty() ? "-1" : "");
}

bool TTableInfo::IsDefaultExpression(std::string_view column) const {
    return ReadFlag(DefaultExpressions.Values(column)) && !DefaultValues.Values(column).empty();
}

std::vector<std::string> TTableInfo::KeyColumns() const {
    std::vector<std::pair<int64_t, std::string>> keys;
    for (int i = 0; i < FieldNames.Count(); ++i) {
        const std::string& column = FieldNames[i];
        const std::string flag = Trim(PrimaryKeys.Values(column));
        if (!ReadFlag(flag))
            continue;
        // "-1", "True": no position of its own, so after the positioned ones in column order.
        const int64_t position = TryStrToInt64(flag).value_or(0);
        keys.emplace_back(position > 0 ? position : FieldNames.Count() + 1 + i, column);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> columns;
    for (auto& [position, column] : keys)
        columns.push_back(std::move(column));
    return columns;
}

bool TTableInfo::IsDescending(std::string_view index, size_t position) const {
    const std::vector<std::string> flags = SplitText(IndexDescending.Values(index), ',');
    return position < flags.size() && ReadFlag(flags[position]);
}

bool TTableInfo::ReadFlag(std::string_view text) {
    return StrToBoolDef(TrimView(text), false);
}

} // namespace zandolin
