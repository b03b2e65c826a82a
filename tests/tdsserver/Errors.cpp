/*
 * Translates SQLite error texts into SQL Server messages. `MessageFromSqlite` tests its patterns
 * in a fixed order and builds the reply from the first one that fits. Anything unrecognised falls
 * through to message 50000 carrying SQLite's own text. For unique-constraint failures,
 * `DuplicateKey` finds the table by name in any schema via `FindTableAnywhere` and picks the index
 * whose key columns match, so the message can name the constraint or index. Catalog reads happen
 * under the database's shared lock.
 */
#include "Errors.h"

#include "Lexer.h"
#include "ResultSink.h"

#include <fmt/format.h>
#include <regex>

namespace zandolin::tds {

SqlError InvalidObject(const std::string& name) {
    // The caller passes the name exactly as it should appear in the text.
    return SqlError({208, 1, 16, fmt::format("Invalid object name '{}'.", name)});
}

SqlError SyntaxErrorNear(const std::string& near, bool keyword) {
    // The keyword form gets its own number and wording, chosen by `IsKeyword` for SQLite's "near"
    // errors.
    if (keyword)
        return SqlError({156, 1, 15, fmt::format("Incorrect syntax near the keyword '{}'.", near)});
    return SqlError({102, 1, 15, fmt::format("Incorrect syntax near '{}'.", near)});
}

SqlError MustDeclare(const std::string& variable) {
    return SqlError({137, 2, 15, fmt::format("Must declare the scalar variable \"{}\".", variable)});
}

namespace {

bool IsKeyword(const std::string& word) {
    static const char* words[] = {
        "select", "from",   "where", "group", "order",    "by",   "insert", "into", "values", "update", "set",
        "delete", "create", "table", "drop",  "and",      "or",   "not",    "null", "join",   "on",     "as",
        "union",  "having", "into",  "top",   "distinct", "case", "when",   "then", "else",   "end"};
    // Comparison ignores case, so "SELECT" and "select" both count as keywords.
    for (const char* w : words)
        if (EqualsNoCase(word, w))
            return true;
    return false;
}

// The table of a "t.c" or "t" text, searched in every schema of the database.
std::pair<std::shared_ptr<TableDef>, std::string> FindTableAnywhere(Database& db, const std::string& table) {
    // The first table with this name in `db.Tables` order wins, whatever its schema. A missing
    // schema, or no table at all, reports "dbo".
    std::shared_lock lock(db.Mutex);
    for (const auto& t : db.Tables)
        if (EqualsNoCase(t->Name, table)) {
            auto* s = db.FindSchema(t->SchemaId);
            return {t, s ? s->Name : "dbo"};
        }
    return {nullptr, "dbo"};
}

std::string StripQualifier(const std::string& name) {
    size_t dot = name.rfind('.');
    // Uses the last dot, so "t.c" and "s.t.c" both give "c".
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

ServerMessage DuplicateKey(Database& db, const std::string& columnsText) {
    // "t.a, t.b": find the unique index on exactly these columns.
    std::vector<std::string> columns;
    std::string table;
    size_t start = 0;
    // "t.a, t.b" splits into table "t" and columns {a, b}. Each part overwrites `table`, so the
    // last part decides it.
    while (start < columnsText.size()) {
        size_t end = columnsText.find(", ", start);
        std::string part =
            columnsText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t dot = part.find('.');
        table = part.substr(0, dot);
        columns.push_back(part.substr(dot + 1));
        start = end == std::string::npos ? columnsText.size() : end + 2;
    }
    auto [t, schema] = FindTableAnywhere(db, table);
    std::string object = schema + "." + table;
    if (t) {
        for (const auto& ix : t->Indexes) {
            // Included columns are not part of the key. Comparison is positional and
            // case-insensitive, so (a, b) does not match an index on (b, a).
            std::vector<std::string> keys;
            for (const auto& c : ix.Columns)
                if (!c.Included)
                    keys.push_back(c.Name);
            bool same = keys.size() == columns.size() &&
                        std::equal(keys.begin(), keys.end(), columns.begin(),
                                   [](auto& a, auto& b) { return EqualsNoCase(a, b); });
            if (!same || !ix.Unique)
                continue;
            // Primary keys and unique constraints are named as constraints. A plain unique index
            // gets the other message number and names the index.
            if (ix.PrimaryKey || ix.UniqueConstraint)
                return {2627, 1, 14,
                        fmt::format(
                            "Violation of {} constraint '{}'. Cannot insert duplicate key in object '{}'.",
                            ix.PrimaryKey ? "PRIMARY KEY" : "UNIQUE KEY", ix.Name, object)};
            return {2601, 1, 14,
                    fmt::format("Cannot insert duplicate key row in object '{}' with unique index '{}'.",
                                object, ix.Name)};
        }
    }
    // With no table or no matching unique index, the message has no constraint name.
    return {2627, 1, 14,
            fmt::format("Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object '{}'.",
                        object)};
}

} // namespace

ServerMessage MessageFromSqlite(const std::string& m, Database& db, const std::string& statement,
                                bool& abortBatch) {
    // Every error ends the batch unless a branch below clears the flag. Only the unique and NOT
    // NULL branches do.
    abortBatch = true;
    std::smatch match;
    // The patterns are compiled once, on first use. The `regex_match` tests must cover the whole
    // message, while `readOnly` and `valueCount` use `regex_search` and may match anywhere inside
    // it.
    static const std::regex noTable("no such table: (.*)");
    static const std::regex noColumn("no such column: (.*)");
    static const std::regex near("near \"(.*)\": syntax error");
    static const std::regex unique("UNIQUE constraint failed: (.*)");
    static const std::regex notNull("NOT NULL constraint failed: ([^.]*)\\.(.*)");
    static const std::regex exists("(table|index|view) \"?([^\"]*)\"? already exists");
    static const std::regex noFunction("no such function: (.*)");
    static const std::regex ambiguous("ambiguous column name: (.*)");
    static const std::regex readOnly(
        "table (.*) may not be modified|cannot modify (.*) because it is a view");
    static const std::regex valueCount(
        "(table .* has \\d+ columns but \\d+ values were supplied|\\d+ values for \\d+ columns)");
    if (std::regex_match(m, match, noTable)) {
        std::string name = match[1];
        // SQLite reports "main.t" for a table in its main database. The prefix is dropped, so the
        // message says "t".
        if (name.rfind("main.", 0) == 0)
            name = name.substr(5);
        return InvalidObject(name).Message;
    }
    if (std::regex_match(m, match, noColumn))
        return {207, 1, 16, fmt::format("Invalid column name '{}'.", StripQualifier(match[1]))};
    if (std::regex_match(m, match, near))
        return SyntaxErrorNear(match[1], IsKeyword(match[1])).Message;
    // Input that ends early is reported as a syntax error near a closing bracket.
    if (m == "incomplete input")
        return {102, 1, 15, "Incorrect syntax near ')'."};
    if (std::regex_match(m, match, unique)) {
        abortBatch = false;
        return DuplicateKey(db, match[1]);
    }
    if (std::regex_match(m, match, notNull)) {
        abortBatch = false;
        // Group 1 is the table and group 2 the column. With an empty `statement`, the text says
        // "INSERT fails."
        auto [t, schema] = FindTableAnywhere(db, match[1]);
        return {
            515, 2, 16,
            fmt::format("Cannot insert the value NULL into column '{}', table '{}.{}.{}'; column does not "
                        "allow nulls. {} fails.",
                        std::string(match[2]), db.Name, schema, std::string(match[1]),
                        statement.empty() ? "INSERT" : statement)};
    }
    if (std::regex_match(m, match, exists))
        return {2714, 6, 16,
                fmt::format("There is already an object named '{}' in the database.", std::string(match[2]))};
    if (std::regex_match(m, match, noFunction))
        return {195, 10, 15,
                fmt::format("'{}' is not a recognized built-in function name.", std::string(match[1]))};
    if (std::regex_match(m, match, ambiguous))
        return {209, 1, 16, fmt::format("Ambiguous column name '{}'.", StripQualifier(match[1]))};
    if (std::regex_search(m, match, readOnly))
        return {
            4406, 1, 16,
            "Update or insert of view or function failed because it contains a derived or constant field."};
    if (std::regex_search(m, match, valueCount))
        return {213, 1, 16, "Column name or number of supplied values does not match table definition."};
    // Lock contention is reported as a lock timeout. It is matched by substring, not by the full
    // text.
    if (m.find("database is locked") != std::string::npos)
        return {1222, 51, 16, "Lock request time out period exceeded."};
    if (m.find("integer overflow") != std::string::npos)
        return {8115, 2, 16, "Arithmetic overflow error converting expression to data type int."};
    // Fallback: SQLite's text is passed through unchanged.
    return {50000, 1, 16, m};
}

} // namespace zandolin::tds
