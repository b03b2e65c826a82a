#pragma once
// The keys that sessions of any kind read or write in their [Load] section, older names included,
// so that a key no kind knows can be told from one that another kind reads; and those of the logon
// sections.

#include <array>
#include <string_view>

namespace zandolin {

// "PairByPosition": pair the columns of a destination without a field map by position where
// their names differ, on purpose.
inline constexpr std::string_view PairByPositionKey = "PairByPosition";

inline constexpr std::array<std::string_view, 44> SessionLoadKeys = {
    "ConvertType",    "SourceType",       "DestType",        "SourceStoreType",
    "LoadRowsType",   "SkipRows",         "LoadRows",        "ErrorsToAllow",
    "LogFile",        "SourceSchema",     "Schema",          "SourceTable",
    "Table",          "ShowViews",        "Columns",         "SelectedColumnNames",
    "MapColumns",     "SelectedFields",   "UnloadFields",    "Sql",
    "DestSchema",     "DestTable",        "LoadType",        "UpdateKey",
    "SaveToSqlFile",  "SqlToSqlEncoding", "DestFields",      "Fields",
    "SelectedItems",  "Tables",           "Collections",     "SelectedTables",
    "TableMaps",      "FieldsMaps",       PairByPositionKey, "KeepNotNull",
    "AtomicReplace",  "RefreshColumn",    "RefreshDeletes",  "SourceConnections",
    "RefreshOverlap", "CopyViews",        "KeepChecks",      "SplitColumn",
};

// The keys of the logon sections [SourceDB] and [TargetDB], of both databases.
inline constexpr std::array<std::string_view, 25> SessionLogonKeys = {
    "DBType",
    "Server",
    "Port",
    "Database",
    "Authentication",
    "Username",
    "Password",
    "PasswordEncrypted",
    "SavePassword",
    "UseUnicode",
    "Driver",
    "Encrypt",
    "TrustServerCertificate",
    "CAFile",
    "LoginTimeout",
    "QueryTimeout",
    "ApplicationName",
    "UseSSH",
    "SSHHost",
    "SSHPort",
    "SSHUserName",
    "SSHPassword",
    "SSHPasswordEncrypted",
    "SSHSavePassword",
    "SSHAcceptNewHostKey",
};

} // namespace zandolin
