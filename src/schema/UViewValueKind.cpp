/*
 * Maps a SQL Server type name to the value kind a view's translation needs by looking its base
 * name up in a fixed table. The text before any "(" is trimmed and compared without regard to
 * case, so "NVARCHAR(50)" and "decimal(10,2)" both find their rows.
 */
#include "schema/UViewValueKind.h"

#include "base/UStrUtil.h"

#include <array>

namespace zandolin {

namespace {

struct TTypeKind {
    std::string_view Type;
    TViewValueKind Kind;
};

constexpr std::array<TTypeKind, 24> TypeKinds = {{
    {"char", TViewValueKind::Text},        {"varchar", TViewValueKind::Text},
    {"nchar", TViewValueKind::Text},       {"nvarchar", TViewValueKind::Text},
    {"text", TViewValueKind::Text},        {"ntext", TViewValueKind::Text},
    {"sysname", TViewValueKind::Text},     {"tinyint", TViewValueKind::Integer},
    {"smallint", TViewValueKind::Integer}, {"int", TViewValueKind::Integer},
    {"bigint", TViewValueKind::Integer},   {"bit", TViewValueKind::Integer},
    {"decimal", TViewValueKind::Decimal},  {"numeric", TViewValueKind::Decimal},
    {"money", TViewValueKind::Decimal},    {"smallmoney", TViewValueKind::Decimal},
    {"float", TViewValueKind::Float},      {"real", TViewValueKind::Float},
    {"date", TViewValueKind::Date},        {"datetime", TViewValueKind::Date},
    {"datetime2", TViewValueKind::Date},   {"smalldatetime", TViewValueKind::Date},
    {"time", TViewValueKind::Date},        {"datetimeoffset", TViewValueKind::DateTimeOffset},
}};

} // namespace

TViewValueKind KindOfSqlServerType(std::string_view type) {
    // For "decimal(10,2)" this keeps "decimal". With no "(", find gives npos and substr(0, npos)
    // keeps the whole string.
    const std::string_view base = TrimView(type.substr(0, type.find('(')));
    for (const TTypeKind& t : TypeKinds)
        if (SameText(t.Type, base))
            return t.Kind;
    // A named type outside the table gives Other, not Unknown: "xml" or "varbinary(max)" end here.
    return TViewValueKind::Other;
}

bool IsNumberKind(TViewValueKind kind) {
    return kind == TViewValueKind::Integer || kind == TViewValueKind::Decimal ||
           kind == TViewValueKind::Float;
}

} // namespace zandolin
