/*
 * Gives the SQL Server forms of the generic helper's SQL pieces: bracket quoting, an if-not-exists
 * upsert, convert() parameter expressions, an insert with an OUTPUT clause, and TOP for row
 * limits.
 */
#include "plugins/mssql/UMsSqlDBHelper.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"

#include <cctype>

namespace zandolin {
namespace {

// The end of a leading DISTINCT or ALL, or 0 when there is none: TOP has to follow them.
std::size_t QuantifierEnd(std::string_view rest) {
    // Example: " distinct a" skips one space, reads the eight letters, and returns 9.
    std::size_t start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return 0;
    std::size_t end = start;
    while (end < rest.size() && std::isalpha(static_cast<unsigned char>(rest[end])))
        ++end;
    std::string_view word = rest.substr(start, end - start);
    return SameText(word, "distinct") || SameText(word, "all") ? end : 0;
}

} // namespace

std::string TMsSqlDBHelper::QuoteIdentifier(std::string_view name) const {
    return QuoteWithBrackets(name);
}

TStringList TMsSqlDBHelper::GetUpsertStatements(std::string_view schema, std::string_view table,
                                                const TStringList& values, const TStringList& fields,
                                                const TStringList& keyFields) const {
    const std::string target = QualifyName(schema, table);
    // The key condition is built once and used in both the exists test and the update.
    const std::string keyMatch = KeyCondition(values, fields, keyFields);
    const TStringList assignments = Assignments(values, fields, {});
    // The whole upsert is joined with \r\n and tabs into one string, so the list holds a single
    // entry.
    return {"if not exists (select 1 from " + target + " where " + keyMatch + ")\r\n" + //
            "\tinsert into " + target + " (" + QuoteList(fields) + ") values (" + JoinList(values) + ")\r\n" +
            "else\r\n" + //
            "\tupdate " + target + " set " + JoinList(assignments) + " where " + keyMatch};
}

std::string TMsSqlDBHelper::GetParamExpression(std::string_view paramName, std::string_view typeName) const {
    // Example: ("p1", "int") gives "convert(int,:p1)".
    return "convert(" + std::string(typeName) + ",:" + std::string(paramName) + ")";
}

std::string TMsSqlDBHelper::GetParamExpression2(std::string_view paramName, std::string_view typeName) const {
    return GetParamExpression(paramName, typeName);
}

std::string TMsSqlDBHelper::GetConnectionTestSql() const {
    return "select getdate()";
}

std::string TMsSqlDBHelper::InsertReturningRow(std::string_view table, std::string_view into,
                                               std::string_view rows,
                                               const std::vector<std::string>& returned) const {
    std::string output;
    // Example: {"id", "ts"} gives "inserted.id, inserted.ts".
    for (const std::string& column : returned)
        output += (output.empty() ? "" : ", ") + ("inserted." + column);
    // No separator is added between table and into, or between the output list and rows, so each
    // must bring its own leading text.
    return "insert into " + std::string(table) + std::string(into) + " output " + output + std::string(rows);
}

std::string TMsSqlDBHelper::LimitRows(std::string_view sql, std::int64_t count) const {
    // With no "select" the text is returned unchanged.
    std::size_t select = FindText(sql, "select");
    if (select == std::string_view::npos)
        return std::string(sql);
    std::string_view rest = sql.substr(select + 6);
    std::size_t quantifier = QuantifierEnd(rest);
    // TOP goes after a leading DISTINCT or ALL. Example: "select distinct a from t" with 5 gives
    // "select distinct top 5 a from t".
    return "select" + std::string(rest.substr(0, quantifier)) + " top " + std::to_string(count) +
           std::string(rest.substr(quantifier));
}

std::string TMsSqlDBHelper::GetClobTypeNames() const {
    return "[N]TEXT, [N]VARCHAR(MAX)";
}

} // namespace zandolin
