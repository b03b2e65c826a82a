#include "schema/UTableInfo.h"

#include "app/UStrUtil.h"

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

bool TTableInfo::ReadFlag(std::string_view text) {
    return StrToBoolDef(TrimView(text), false);
}

} // namespace zandolin
