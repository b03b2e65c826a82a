#pragma once
// What kind of value a T-SQL expression gives, as far as a view's translation must know it: whether
// "+" joins texts or adds numbers, and whether a CAST keeps the value's text.

#include <string_view>

namespace zandolin {

enum class TViewValueKind { Unknown, Null, Text, Integer, Decimal, Float, Date, DateTimeOffset, Other };

// The kind of a SQL Server column or CAST type ("nvarchar(50)", "decimal(10,2)", "datetime").
TViewValueKind KindOfSqlServerType(std::string_view type);

bool IsNumberKind(TViewValueKind kind);

} // namespace zandolin
