/*
 * Chooses a destination column type for a query field kind from a fixed table with one row per
 * kind and one column per database. SetDBType turns the destination's type text into a column
 * position, the database key's place in TDBFieldTypeMap::DBKeys(). GetFieldType then normalises
 * the kind name, looks up its row and reads that column, taking the unknown row for kinds the
 * table lacks. The column position is the only state, so SetDBType has to be called before
 * GetFieldType answers anything but the configured default.
 */
#include "schema/UFieldKindTypeMap.h"

#include "base/UDBImportSettings.h"
#include "base/UStrUtil.h"
#include "db/UDBUtil.h"
#include "schema/UDBFieldTypeMap.h"

#include <algorithm>
#include <array>

namespace zandolin {

namespace {

struct TKindRow {
    std::string_view Kind;
    // Types is indexed straight by the position SetDBType found, so the column order here has to
    // follow DBKeys(), and a position past the eighth has no column.
    std::array<std::string_view, 8> Types; // columns in the order of TDBFieldTypeMap::DBKeys()
};

// SQLite gets blob for bytes and nvarchar(255) for wide strings: a declared type without a text or
// blob word gives the column numeric affinity, which would turn texts such as "007" into numbers.
// clang-format off
constexpr std::array<TKindRow, 14> KindTable{{
    // kind         access        mssql             oracle           mysql          db2               postgres        sqlite           dbf
    {"integer",    {"integer",    "int",            "number",        "bigint",      "integer",        "integer",      "integer",       "integer"}},
    {"largeint",   {"number",     "bigint",         "number",        "bigint",      "bigint",         "bigint",       "bigint",        "numeric"}},
    {"bytes",      {"longbinary", "binary",         "blob",          "binary",      "graphic(127)",   "bit(127)",     "blob",          "varchar(254)"}},
    {"boolean",    {"yesno",      "bit",            "number(1)",     "boolean",     "smallint",       "boolean",      "boolean",       "logical"}},
    {"string",     {"text(255)",  "varchar(255)",   "varchar2(255)", "varchar(255)","varchar(255)",   "varchar(255)", "varchar(255)",  "varchar(254)"}},
    {"datetime",   {"datetime",   "datetime",       "date",          "datetime",    "date",           "timestamp",    "datetime",      "datetime"}},
    {"date",       {"date",       "datetime",       "date",          "date",        "date",           "date",         "date",          "date"}},
    {"time",       {"time",       "datetime",       "date",          "time",        "time",           "time",         "time",          "datetime"}},
    {"timestamp",  {"timestamp",  "datetime",       "timestamp",     "timestamp",   "timestamp",      "timestamp",    "timestamp",     "datetime"}},
    {"float",      {"number",     "float",          "number",        "float",       "double",         "numeric",      "double",        "float"}},
    {"blob",       {"longbinary", "varbinary(MAX)", "blob",          "longblob",    "blob",           "bytea",        "blob",          "blob"}},
    {"widestring", {"text(255)",  "nvarchar(255)",  "nvarchar2(255)","varchar(255)","vargraphic(255)","varchar(255)", "nvarchar(255)", "varchar(254)"}},
    {"memo",       {"memo",       "varchar(MAX)",   "clob",          "longtext",    "blob",           "text",         "text",          "memo"}},
    {"guid",       {"text(255)",  "uniqueidentifier","varchar2(255)","varchar(255)","varchar(255)",   "varchar(255)", "varchar(255)",  "varchar(254)"}},
}};
// The row for every kind name without an entry of its own; it gives each database a plain text
// type.
constexpr TKindRow UnknownRow =
    {"unknown",    {"text(255)",  "varchar(255)",   "varchar2(255)", "varchar(255)","varchar(255)",   "varchar(255)", "varchar(255)",  "varchar(254)"}};
// clang-format on

const TKindRow& RowOf(std::string_view kind) {
    // An exact, case-sensitive comparison; GetFieldType passes the kind already lower-cased.
    const auto found = std::find_if(KindTable.begin(), KindTable.end(),
                                    [&](const TKindRow& row) { return row.Kind == kind; });
    return found == KindTable.end() ? UnknownRow : *found;
}

} // namespace

void TFieldKindTypeMap::SetDBType(std::string_view text) {
    const std::string key = LowerCase(GetDBTypeName(text));
    const auto& keys = TDBFieldTypeMap::DBKeys();
    const auto found = std::find(keys.begin(), keys.end(), key);
    // An unknown database sets -1 rather than keeping the earlier column, so GetFieldType then
    // answers empty for every kind but a configured string default.
    DBColumn = found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

std::string TFieldKindTypeMap::GetFieldType(std::string_view fieldKindName) const {
    // Every "ft" is removed after lower-casing: "ftWideString" becomes "widestring", which on the
    // mssql column gives nvarchar(255).
    const std::string kind = ReplaceAll(LowerCase(fieldKindName), "ft", "");
    const std::string& configured = TDBImportSettings::DefaultFieldType();
    // Only the string kind takes the configured default, and it does so even when no database was
    // selected.
    if (kind == "string" && !configured.empty())
        return configured;
    if (DBColumn < 0)
        return {};
    return std::string(RowOf(kind).Types[DBColumn]);
}

} // namespace zandolin
