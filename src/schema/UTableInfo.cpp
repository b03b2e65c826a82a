/*
 * Converts referential actions to and from their SQL text through one lookup table, and reads the
 * name=value lists of a table description. SetDefaultValue writes a value and its expression mark
 * together, so the two lists stay in step. Every flag is read through ReadFlag, which takes text
 * it cannot parse as false. KeyColumns orders the primary key columns by their stored key
 * position.
 */
#include "schema/UTableInfo.h"

#include "base/UStrUtil.h"

#include <algorithm>
#include <array>

namespace zandolin {

namespace {

struct TActionName {
    TReferentialAction Action;
    std::string_view Sql;
};
constexpr std::array<TActionName, 5> ActionNames{{{TReferentialAction::NoAction, "NO ACTION"},
                                                  {TReferentialAction::Cascade, "CASCADE"},
                                                  {TReferentialAction::SetNull, "SET NULL"},
                                                  {TReferentialAction::SetDefault, "SET DEFAULT"},
                                                  {TReferentialAction::Restrict, "RESTRICT"}}};

} // namespace

std::optional<TReferentialAction> ReferentialActionOf(std::string_view text) {
    // Underscores become blanks, so "SET_NULL" matches "SET NULL"; trimming plus case-insensitive
    // comparison also accepts " cascade ".
    const std::string spoken = ReplaceAll(Trim(text), "_", " ");
    if (spoken.empty())
        return TReferentialAction::NoAction;
    for (const TActionName& name : ActionNames)
        if (SameText(name.Sql, spoken))
            return name.Action;
    return std::nullopt;
}

std::string_view ReferentialActionSql(TReferentialAction action) {
    for (const TActionName& name : ActionNames)
        if (name.Action == action)
            return name.Sql;
    // Reached only for a value that is not in the table.
    return "NO ACTION";
}

TTableInfo::TTableInfo(std::string_view schemaName, std::string_view tableName)
    : SchemaName(schemaName), TableName(tableName) {}

void TTableInfo::SetDefaultValue(std::string_view column, std::string_view value, bool isExpression) {
    DefaultValues.SetValue(column, value);
    // An empty value never gets an expression mark, and a literal value writes "", which clears an
    // earlier "-1".
    DefaultExpressions.SetValue(column, isExpression && !value.empty() ? "-1" : "");
}

bool TTableInfo::IsDefaultExpression(std::string_view column) const {
    // The mark alone is not enough; the default value must also be non-empty.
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
        // A key column without a position sorts at Count()+1+i, after every position up to
        // Count(): with 3 columns, a "-1" flag on column 0 sorts at 4, after a column with
        // position 2.
        keys.emplace_back(position > 0 ? position : FieldNames.Count() + 1 + i, column);
    }
    // The stable sort keeps column order among equal positions.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> columns;
    for (auto& [position, column] : keys)
        columns.push_back(std::move(column));
    return columns;
}

bool TTableInfo::IsDescending(std::string_view index, size_t position) const {
    const std::vector<std::string> flags = SplitText(IndexDescending.Values(index), ',');
    // A position past the listed flags, or an index with no entry, reads as ascending.
    return position < flags.size() && ReadFlag(flags[position]);
}

bool TTableInfo::ReadFlag(std::string_view text) {
    return StrToBoolDef(TrimView(text), false);
}

} // namespace zandolin
