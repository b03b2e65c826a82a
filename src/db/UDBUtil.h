#pragma once
// Naming rules that tie a database kind to its class names and its provider in the access layer,
// and the parameter names that generated statements use for columns.

#include <string>
#include <string_view>

namespace zandolin {

// The type word ("MsSql", "Sqlite" ...) of a provider name or type text; an unknown text is
// returned as it is.
std::string GetDBTypeName(std::string_view text);

// The access layer's provider name of a type word ("SQL Server", "SQLite" ...); other texts unchanged.
std::string GetProviderName(std::string_view typeWord);

// Short forms of type words used by application declarations ("Sql" -> "MsSql").
std::string ExpandDBTypeAbbreviation(std::string_view text);

// The unit-qualified class name of a database's class for a role:
// ("SQL Server", "DBHelper") -> "UMsSqlDBHelper.TMsSqlDBHelper".
std::string GetDBClassName(std::string_view text, std::string_view role);

// The unit-qualified class name of the provider component that must exist before a connection of
// that kind opens: "SQLServerUniProvider.TSQLServerUniProvider".
std::string GetProviderClassName(std::string_view text);

// How a connection is named in saved logons and captions: user "@" server ":" port ":" database,
// each piece only when set, without a trailing ":" ("sa@host:1433:Sales", or a SQLite file path).
std::string MakeConnectionDescription(std::string_view user, std::string_view server, int port,
                                      std::string_view database);

// A parameter name derived from a column name that every database accepts: "p_" + the name with
// everything but letters, digits and "_" replaced, at most 30 characters, ending in "_0".
std::string MakeParamName(std::string_view columnName);

} // namespace zandolin
