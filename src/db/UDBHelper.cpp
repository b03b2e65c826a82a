/*
 * The base SQL dialect that each database's helper derives from. It supplies plain defaults:
 * identifiers left as given, "'" doubled, ":name" parameters, a RETURNING insert and no row limit.
 * It also builds SET lists, key conditions and qualified names out of the virtual QuoteIdentifier
 * and KeyEquals, so a dialect that overrides those two changes every statement built here. Bracket
 * quoting is offered for the dialects that need it.
 */
#include "db/UDBHelper.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "platform/uni/UUniError.h"

#include <algorithm>
#include <array>

namespace zandolin {

namespace {

// The key words of SQLite and the reserved words of T-SQL, upper case, sorted.
// clang-format off
constexpr auto ReservedWords = std::to_array<std::string_view>({
    "ABORT", "ACTION", "ADD", "AFTER", "ALL", "ALTER", "ALWAYS", "ANALYZE", "AND", "ANY", "AS", "ASC",
    "ATTACH", "AUTHORIZATION", "AUTOINCREMENT", "BACKUP", "BEFORE", "BEGIN", "BETWEEN", "BREAK", "BROWSE",
    "BULK", "BY", "CASCADE", "CASE", "CAST", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE",
    "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONFLICT", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE",
    "CONTINUE", "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DEFERRABLE", "DEFERRED",
    "DELETE", "DENY", "DESC", "DETACH", "DISK", "DISTINCT", "DISTRIBUTED", "DO", "DOUBLE", "DROP", "DUMP",
    "EACH", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXCLUDE", "EXCLUSIVE", "EXEC", "EXECUTE", "EXISTS",
    "EXIT", "EXPLAIN", "EXTERNAL", "FAIL", "FETCH", "FILE", "FILLFACTOR", "FILTER", "FIRST", "FOLLOWING",
    "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GENERATED", "GLOB", "GOTO",
    "GRANT", "GROUP", "GROUPS", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITYCOL", "IDENTITY_INSERT", "IF",
    "IGNORE", "IMMEDIATE", "IN", "INDEX", "INDEXED", "INITIALLY", "INNER", "INSERT", "INSTEAD", "INTERSECT",
    "INTO", "IS", "ISNULL", "JOIN", "KEY", "KILL", "LAST", "LEFT", "LIKE", "LIMIT", "LINENO", "LOAD", "MATCH",
    "MATERIALIZED", "MERGE", "NATIONAL", "NATURAL", "NO", "NOCHECK", "NONCLUSTERED", "NOT", "NOTHING",
    "NOTNULL", "NULL", "NULLIF", "NULLS", "OF", "OFF", "OFFSET", "OFFSETS", "ON", "OPEN", "OPENDATASOURCE",
    "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OTHERS", "OUTER", "OVER", "PARTITION",
    "PERCENT", "PIVOT", "PLAN", "PRAGMA", "PRECEDING", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC",
    "QUERY", "RAISE", "RAISERROR", "RANGE", "READ", "READTEXT", "RECONFIGURE", "RECURSIVE", "REFERENCES",
    "REGEXP", "REINDEX", "RELEASE", "RENAME", "REPLACE", "REPLICATION", "RESTORE", "RESTRICT", "RETURN",
    "RETURNING", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWCOUNT", "ROWGUIDCOL", "ROWS", "RULE",
    "SAVE", "SAVEPOINT", "SCHEMA", "SECURITYAUDIT", "SELECT", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN",
    "SOME", "STATISTICS", "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEMP", "TEMPORARY", "TEXTSIZE", "THEN",
    "TIES", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNBOUNDED",
    "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER", "USING", "VACUUM", "VALUES",
    "VARYING", "VIEW", "VIRTUAL", "WAITFOR", "WHEN", "WHERE", "WHILE", "WINDOW", "WITH", "WITHIN", "WITHOUT",
    "WRITETEXT",
});
// clang-format on

} // namespace

bool TDBHelper::IsReservedWord(std::string_view name) {
    // The name is upper-cased first, so "select" and "Select" both match "SELECT".
    return std::binary_search(ReservedWords.begin(), ReservedWords.end(), UpperCase(name));
}

std::string TDBHelper::QuoteIdentifier(std::string_view name) const {
    // The base dialect leaves a name as given; a dialect that needs quoting overrides this, and
    // Assignments, KeyCondition, QualifyName and QuoteList follow it.
    return std::string(name);
}

std::string TDBHelper::EscapeString(std::string_view text) const {
    // For example, it's becomes it''s.
    return ReplaceAll(text, "'", "''");
}

bool TDBHelper::UseCommitBatches() const {
    return true;
}

int TDBHelper::GetCommitCount() const {
    // The base dialect's answer; each method here is virtual, so a database may report its own.
    return 1000;
}

std::string TDBHelper::GetParamExpression(std::string_view paramName, std::string_view) const {
    // The type name is ignored: "id" gives ":id".
    return ":" + std::string(paramName);
}

std::string TDBHelper::GetParamExpression2(std::string_view paramName, std::string_view) const {
    return ":" + std::string(paramName);
}

std::string TDBHelper::GetDateKeyword() const {
    return {};
}

std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
    // A database that declares the need must also say which function answers it.
    if (NeedStringToDateFunction())
        throw Exception("Class: " + std::string(ClassName()) + " Should implement GetStringToDateFunction");
    return {};
}

std::string TDBHelper::GetConnectionTestSql() const {
    return {};
}

std::string TDBHelper::LimitRows(std::string_view sql, std::int64_t) const {
    // The base applies no row limit and ignores the count.
    return std::string(sql);
}

std::string TDBHelper::InsertReturningRow(std::string_view table, std::string_view into,
                                          std::string_view rows,
                                          const std::vector<std::string>& returned) const {
    std::string columns;
    // For example, table "t", into " (a, b)", rows " values (1, 2)" and returned {"id", "a"} give
    // "insert into t (a, b) values (1, 2) returning id, a".
    for (const std::string& column : returned)
        columns += (columns.empty() ? "" : ", ") + column;
    return "insert into " + std::string(table) + std::string(into) + std::string(rows) + " returning " +
           columns;
}

std::string TDBHelper::GetClobTypeNames() const {
    return "CLOB";
}

bool TDBHelper::CanCountRecords(TUniConnection*, std::string_view) const {
    return true;
}

void TDBHelper::AdjustFieldTypes(TStringList&) const {}

TStringList TDBHelper::Assignments(const TStringList& values, const TStringList& fields,
                                   const TStringList& skipped) const {
    TStringList assignments;
    // Stops at the shorter of the two lists, so a field without a value expression is left out
    // rather than read past the end.
    for (int i = 0; i < fields.Count() && i < values.Count(); ++i)
        if (!skipped.Contains(fields[i]))
            assignments.Add(QuoteIdentifier(fields[i]) + "=" + values[i]);
    return assignments;
}

std::string TDBHelper::KeyCondition(const TStringList& values, const TStringList& fields,
                                    const TStringList& keyFields) const {
    std::string condition;
    for (const std::string& key : keyFields) {
        // A key that is missing from `fields`, or whose position has no value expression, raises
        // rather than dropping the condition and touching more rows than meant.
        const int index = fields.IndexOf(key);
        if (index < 0 || index >= values.Count())
            throw Exception("Upsert key field " + key + " is not among the written fields.");
        // For example, keys {"k1", "k2"} at positions 0 and 2 give "k1=v0 and k2=v2" with the base
        // KeyEquals and QuoteIdentifier.
        condition += (condition.empty() ? "" : " and ") + KeyEquals(QuoteIdentifier(key), values[index]);
    }
    return condition;
}

bool TDBHelper::IsDestinationFailure(const EUniError& error) const {
    const std::string& state = error.SqlState();
    // For example, SQLSTATE "08S01" (link failure) counts as a destination failure, and "23000"
    // (constraint) does not.
    return state.starts_with("08") || state.starts_with("HYT");
}

std::string TDBHelper::KeyEquals(std::string_view quotedColumn, std::string_view value) const {
    return std::string(quotedColumn) + "=" + std::string(value);
}

std::string TDBHelper::QualifyName(std::string_view schema, std::string_view table) const {
    // Both parts are trimmed first. With the base QuoteIdentifier, schema " dbo " and table "t"
    // give "dbo.t", and a blank schema gives just "t".
    std::string qualified = QuoteIdentifier(Trim(table));
    std::string trimmedSchema = Trim(schema);
    if (!trimmedSchema.empty())
        qualified = QuoteIdentifier(trimmedSchema) + "." + qualified;
    return qualified;
}

std::string TDBHelper::QuoteList(const TStringList& names) const {
    TStringList quoted;
    for (const std::string& name : names)
        quoted.Add(QuoteIdentifier(name));
    return JoinList(quoted);
}

bool TDBHelper::IsBracketQuoted(std::string_view name) {
    if (name.size() < 2 || name.front() != '[' || name.back() != ']')
        return false;
    std::string_view inner = name.substr(1, name.size() - 2);
    // Each "]" inside must be followed by a second one, which the loop skips. "[a]]b]" passes;
    // "[a]b]" fails at the lone "]" and "[a]" fails because the "]" ends the text.
    for (std::size_t i = 0; i < inner.size(); ++i)
        if (inner[i] == ']' && (++i == inner.size() || inner[i] != ']'))
            return false;
    return true;
}

std::string TDBHelper::QuoteWithBrackets(std::string_view name) {
    if (IsBracketQuoted(name))
        return std::string(name);
    // A doubled "]" keeps a name like "a]b" one identifier instead of ending it
    // early.
    return "[" + ReplaceAll(name, "]", "]]") + "]";
}

std::string TDBHelper::JoinList(const TStringList& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty())
            joined += ',';
        joined += item;
    }
    return joined;
}

} // namespace zandolin
