#pragma once
// The keys that sessions of any kind read or write in their [Load] section, older names included,
// so that a key no kind knows can be told from one that another kind reads.

#include <array>
#include <string_view>

namespace zandolin {

// "PairByPosition": pair the columns of a destination without a field map by position where
// their names differ, on purpose.
inline constexpr std::string_view PairByPositionKey = "PairByPosition";

inline constexpr std::array<std::string_view, 35> SessionLoadKeys = {
    "ConvertType",   "SourceType",       "DestType",        "SourceStoreType",
    "LoadRowsType",  "SkipRows",         "LoadRows",        "ErrorsToAllow",
    "LogFile",       "SourceSchema",     "Schema",          "SourceTable",
    "Table",         "ShowViews",        "Columns",         "SelectedColumnNames",
    "MapColumns",    "SelectedFields",   "UnloadFields",    "Sql",
    "DestSchema",    "DestTable",        "LoadType",        "UpdateKey",
    "SaveToSqlFile", "SqlToSqlEncoding", "DestFields",      "Fields",
    "SelectedItems", "Tables",           "Collections",     "SelectedTables",
    "TableMaps",     "FieldsMaps",       PairByPositionKey,
};

} // namespace zandolin
