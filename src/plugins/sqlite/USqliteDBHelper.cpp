#include "plugins/sqlite/USqliteDBHelper.h"

#include "app/UStringList.h"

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

std::string TSqliteDBHelper::GetUpsertSql(std::string_view schema, std::string_view table,
                                          const TStringList& values, const TStringList& fields,
                                          std::string_view) const {
    return "INSERT OR REPLACE INTO " + QualifyName(schema, table) + " (" + QuoteList(fields) + ")\r\n" +
           "VALUES (" + JoinList(values) + ")";
}

std::string TSqliteDBHelper::LimitRows(std::string_view sql, std::int64_t count) const {
    // A closing ";" would leave the limit outside the statement.
    std::size_t end = sql.find_last_not_of(" \t\r\n;");
    std::string_view statement = sql.substr(0, end == std::string_view::npos ? 0 : end + 1);
    return std::string(statement) + " limit " + std::to_string(count);
}

} // namespace zandolin
