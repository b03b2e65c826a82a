#include "plugins/sqlite/USqliteDBHelper.h"

#include "base/UStringList.h"
#include "platform/uni/UUniError.h"

#include <algorithm>
#include <array>

namespace zandolin {

std::string TSqliteDBHelper::QuoteIdentifier(std::string_view name) const {
    // SQLite has no escape inside [...]: only a bracketed name without an inner
    // "]" is quoted already, and any other name holding "]" goes into double
    // quotes instead.
    if (IsBracketQuoted(name) && name.find(']') == name.size() - 1)
        return std::string(name);
    if (name.find(']') == std::string_view::npos)
        return QuoteWithBrackets(name);
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// An update of the rows with the key, then an insert that only happens when none has it: rows are
// found by the key columns alone, as an update finds them, whether or not an index makes the key
// unique (INSERT OR REPLACE would only replace on a unique conflict, and deletes the row it replaces).
TStringList TSqliteDBHelper::GetUpsertStatements(std::string_view schema, std::string_view table,
                                                 const TStringList& values, const TStringList& fields,
                                                 const TStringList& keyFields) const {
    const std::string target = QualifyName(schema, table);
    const std::string keyMatch = KeyCondition(values, fields, keyFields);
    const TStringList assignments = Assignments(values, fields, keyFields);
    TStringList statements;
    if (!assignments.IsEmpty())
        statements.Add("UPDATE " + target + " SET " + JoinList(assignments) + "\r\nWHERE " + keyMatch);
    statements.Add("INSERT INTO " + target + " (" + QuoteList(fields) + ")\r\nSELECT " + JoinList(values) +
                   "\r\nWHERE NOT EXISTS (SELECT 1 FROM " + target + " WHERE " + keyMatch + ")");
    return statements;
}

// Busy, locked, out of memory, read-only, I/O error, damaged, full, cannot open, not a database.
constexpr std::array<int, 9> FileFailureCodes = {5, 6, 7, 8, 10, 11, 13, 14, 26};

bool TSqliteDBHelper::IsDestinationFailure(const EUniError& error) const {
    if (!error.SqlState().empty())
        return TDBHelper::IsDestinationFailure(error);
    const int primary = error.ErrorCode() & 0xFF;
    return std::find(FileFailureCodes.begin(), FileFailureCodes.end(), primary) != FileFailureCodes.end();
}

std::string TSqliteDBHelper::KeyEquals(std::string_view quotedColumn, std::string_view value) const {
    return std::string(quotedColumn) + " IS " + std::string(value);
}

std::string TSqliteDBHelper::LimitRows(std::string_view sql, std::int64_t count) const {
    // A closing ";" would leave the limit outside the statement.
    std::size_t end = sql.find_last_not_of(" \t\r\n;");
    std::string_view statement = sql.substr(0, end == std::string_view::npos ? 0 : end + 1);
    return std::string(statement) + " limit " + std::to_string(count);
}

} // namespace zandolin
