#pragma once
// Splits a script into the statements that are sent to the database one by one.
//
// SQLite: statements end at ";" outside quotes, brackets and comments; a CREATE TRIGGER runs to the
// ";" after its END.
// SQL Server: a line holding only GO ends a batch. A batch that declares variables or creates a
// procedure, function, trigger or view is sent whole (variables live for one batch, and such a
// definition runs to the end of its batch); any other batch is split at ";" outside BEGIN ... END.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

enum class TSqlDialect { SQLite, SqlServer };

// The statements of `script`, trimmed, without their ";"; empty ones (only blanks and comments) are
// left out.
std::vector<std::string> SplitSqlScript(std::string_view script, TSqlDialect dialect);

} // namespace zandolin
