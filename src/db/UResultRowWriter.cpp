/*
 * Decides from a select's tokens whether its result comes from one table, and writes row edits
 * back to that table. Create checks the columns against the dictionary and picks the key columns:
 * the primary key, or else the rowid column. Write, Delete and Insert build a statement with
 * parameters numbered :p0, :p1 ..., bind them with BindValues and run it through InOwnTransaction.
 * Update and delete must touch exactly one row, and insert reads the written row back.
 */
#include "db/UResultRowWriter.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "platform/uni/USqlScanner.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfo.h"

#include <algorithm>

namespace zandolin {

namespace {

bool IsWord(const TSqlToken& token, std::string_view word) {
    // Keywords match in any case, so "FROM" counts as "from".
    return token.Kind == TSqlTokenKind::Word && LowerCase(token.Text) == word;
}

std::string Unquote(const TSqlToken& token) {
    // Strips the quotes and undoes doubled closing quotes, so the quoted name a""b becomes a"b.
    if (token.Kind != TSqlTokenKind::Quoted || token.Text.size() < 2)
        return std::string(token.Text);
    std::string inner(token.Text.substr(1, token.Text.size() - 2));
    char close = token.Text.back();
    return ReplaceAll(inner, std::string(2, close), std::string(1, close));
}

// The tokens that count: no blanks, no comments.
std::vector<TSqlToken> CodeTokens(std::string_view sql) {
    std::vector<TSqlToken> tokens = ScanSql(sql);
    std::erase_if(tokens, [](const TSqlToken& t) {
        return t.Kind == TSqlTokenKind::Space || t.Kind == TSqlTokenKind::Comment;
    });
    return tokens;
}

bool IsName(const TSqlToken& token) {
    return token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::Quoted;
}

} // namespace

std::optional<TSelectedTable> SingleSourceTable(std::string_view sql) {
    std::vector<TSqlToken> tokens = CodeTokens(sql);
    // Trailing semicolons are dropped, so "select * from t;" still ends right after the table.
    while (!tokens.empty() && tokens.back().Text == ";")
        tokens.pop_back();
    if (tokens.empty() || !IsWord(tokens[0], "select"))
        return std::nullopt;
    // Depth counts parentheses, so a DISTINCT or FROM inside a subquery of the select list is not
    // taken for the outer one. The loop stops at the first FROM at depth 0, which is never token
    // 0.
    int depth = 0;
    size_t from = 0;
    for (size_t i = 1; i < tokens.size() && !from; ++i) {
        depth += tokens[i].Text == "(" ? 1 : tokens[i].Text == ")" ? -1 : 0;
        if (depth == 0 && IsWord(tokens[i], "distinct"))
            return std::nullopt;
        if (depth == 0 && IsWord(tokens[i], "from"))
            from = i;
    }
    std::vector<std::string> parts;
    size_t at = from + 1;
    // Collects schema.table: "s"."t" gives two parts. Three parts, or none (no FROM found), are
    // refused.
    while (from && at < tokens.size() && IsName(tokens[at])) {
        parts.push_back(Unquote(tokens[at++]));
        if (at >= tokens.size() || tokens[at].Text != ".")
            break;
        ++at;
    }
    if (parts.empty() || parts.size() > 2)
        return std::nullopt;
    auto ends = [](const TSqlToken& t) {
        return IsWord(t, "where") || IsWord(t, "order") || IsWord(t, "limit");
    };
    // One word after the table that opens none of these clauses counts as an alias.
    if (at < tokens.size() && tokens[at].Kind == TSqlTokenKind::Word && !ends(tokens[at]))
        ++at; // an alias
    // Anything else after the table, such as a comma naming a second table, is refused.
    if (at < tokens.size() && !ends(tokens[at]))
        return std::nullopt;
    // Searches the rest for clauses whose rows would not be single table rows; depth is 0 here
    // because FROM was found at depth 0.
    for (size_t i = at; i < tokens.size(); ++i) {
        depth += tokens[i].Text == "(" ? 1 : tokens[i].Text == ")" ? -1 : 0;
        for (const char* word : {"join", "union", "group", "having", "intersect", "except"})
            if (depth == 0 && IsWord(tokens[i], word))
                return std::nullopt;
    }
    return parts.size() == 2 ? TSelectedTable{parts[0], parts[1]} : TSelectedTable{"", parts[0]};
}

std::unique_ptr<TResultRowWriter> TResultRowWriter::Create(TDBDictionary& dictionary, std::string_view sql,
                                                           const std::vector<std::string>& columns,
                                                           std::string& reason) {
    std::optional<TSelectedTable> source = SingleSourceTable(sql);
    if (!source) {
        reason = "the result does not come from one table";
        return nullptr;
    }
    // The default schema serves the dictionary lookups only; the statements name the table with
    // the schema as it was written.
    std::string schema = source->Schema.empty() ? dictionary.GetDefaultSchema() : source->Schema;
    std::unique_ptr<TStringList> tableColumns = dictionary.GetFieldNames(schema, source->Table);
    for (const std::string& column : columns)
        if (!tableColumns->Contains(column) && !SameText(column, dictionary.GetHelper()->RowIdColumn())) {
            reason = "\"" + column + "\" is not a column of " + source->Table;
            return nullptr;
        }
    std::unique_ptr<TTableInfo> info = dictionary.GetTableInfo(schema, source->Table);
    std::vector<int> keys;
    for (int i = 0; i < info->PrimaryKeys.Count(); ++i) {
        // Each key column must be in the result, and keys holds its position there: key id among
        // the columns (name, id) is 1.
        auto column = std::find(columns.begin(), columns.end(), info->PrimaryKeys.Names(i));
        if (column == columns.end()) {
            reason = "the result does not hold the key column " + info->PrimaryKeys.Names(i);
            return nullptr;
        }
        keys.push_back(static_cast<int>(column - columns.begin()));
    }
    const TDBHelper& helper = *dictionary.GetHelper();
    // Without a primary key, the rowid column becomes the key, when the helper names one and the
    // result holds it.
    if (keys.empty()) {
        const std::string_view rowIdColumn = helper.RowIdColumn();
        auto rowid = std::find_if(columns.begin(), columns.end(),
                                  [&](const std::string& c) { return SameText(c, rowIdColumn); });
        if (rowIdColumn.empty() || rowid == columns.end()) {
            reason = source->Table + " has no primary key";
            return nullptr;
        }
        keys.push_back(static_cast<int>(rowid - columns.begin()));
    }
    std::vector<std::string> quoted;
    for (const std::string& column : columns)
        quoted.push_back(helper.QuoteIdentifier(column));
    return std::unique_ptr<TResultRowWriter>(
        new TResultRowWriter(*dictionary.GetConnection(), helper,
                             helper.QualifyName(source->Schema, source->Table), quoted, keys));
}

TResultRowWriter::TResultRowWriter(TUniConnection& connection, const TDBHelper& helper, std::string table,
                                   std::vector<std::string> quotedColumns, std::vector<int> keys)
    : Connection(connection), Helper(helper), QualifiedTable(std::move(table)),
      QuotedColumns(std::move(quotedColumns)), Keys(std::move(keys)) {}

namespace {

// Parameters are named p0, p1 ... in the order of `values`, matching Param; a NULL is bound as a
// string-typed null.
void BindValues(TUniQuery& query, const std::vector<const std::optional<std::string>*>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        TUniParam& param = query.ParamByName("p" + std::to_string(i));
        if (*values[i])
            param.SetText(**values[i]);
        else
            param.SetNull(ftString);
    }
}

std::string Param(size_t number) {
    return ":p" + std::to_string(number);
}

} // namespace

std::string TResultRowWriter::KeyCondition(const TResultRow& row, TValues& values) const {
    std::string where;
    for (int key : Keys) {
        where += (where.empty() ? " where " : " and ") + QuotedColumns[key] + " = " + Param(values.size());
        // Only pointers are kept, so the row must live until the statement has run, as it does
        // within Write and Delete.
        values.push_back(&row[key]);
    }
    return where;
}

template <typename TWork> auto TResultRowWriter::InOwnTransaction(TWork work) {
    // Inside a transaction the caller opened, the work neither commits nor rolls back; that is
    // left to the caller.
    bool own = !Connection.InTransaction();
    if (own)
        Connection.StartTransaction();
    try {
        // The work must return a value, since its result is returned; ExecuteOnOneRow returns the
        // row count for this reason.
        auto result = work();
        if (own)
            Connection.Commit();
        return result;
    } catch (...) {
        if (own)
            Connection.Rollback();
        throw;
    }
}

void TResultRowWriter::ExecuteOnOneRow(const std::string& sql, const TValues& values) {
    TUniQuery statement;
    statement.SetConnection(&Connection);
    statement.SetSQL(sql);
    BindValues(statement, values);
    InOwnTransaction([&] {
        int64_t rows = statement.Execute();
        // In its own transaction, this throw rolls back an update or delete that matched 0 or
        // several rows.
        if (rows != 1)
            throw Exception(rows == 0 ? "The row was not found by its key; nothing was written"
                                      : "The key found several rows; nothing was written");
        return rows;
    });
}

void TResultRowWriter::Write(const TResultRow& oldRow, const TResultRow& newRow) {
    std::string sets;
    TValues values;
    for (size_t i = 0; i < newRow.size(); ++i) {
        // Unchanged columns are left out of the SET list; NULL and an empty string count as
        // different values.
        if (newRow[i] == oldRow[i])
            continue;
        sets += (sets.empty() ? "" : ", ") + QuotedColumns[i] + " = " + Param(values.size());
        values.push_back(&newRow[i]);
    }
    // Nothing changed, so no statement runs.
    if (values.empty())
        return;
    // The key values come from the old row, so an edit of a key column finds the row by its old
    // value.
    std::string where = KeyCondition(oldRow, values);
    ExecuteOnOneRow("update " + QualifiedTable + " set " + sets + where, values);
}

void TResultRowWriter::Delete(const TResultRow& row) {
    TValues values;
    std::string where = KeyCondition(row, values);
    ExecuteOnOneRow("delete from " + QualifiedTable + where, values);
}

TResultRow TResultRowWriter::Insert(const TResultRow& row) {
    std::string names, params;
    TValues values;
    for (size_t i = 0; i < row.size(); ++i) {
        // NULL values are left out so that the table's defaults apply; with every value NULL the
        // statement uses "default values".
        if (!row[i])
            continue;
        names += (names.empty() ? "" : ", ") + QuotedColumns[i];
        params += (params.empty() ? "" : ", ") + Param(values.size());
        values.push_back(&row[i]);
    }
    // the row comes back as written: defaults and a generated key are in it
    const std::string into = names.empty() ? "" : " (" + names + ")";
    const std::string rows = names.empty() ? " default values" : " values (" + params + ")";
    TUniQuery insert;
    insert.SetConnection(&Connection);
    // The helper builds the statement from these pieces, and all result columns are passed so that
    // the row can be read back.
    insert.SetSQL(Helper.InsertReturningRow(QualifiedTable, into, rows, QuotedColumns));
    BindValues(insert, values);
    return InOwnTransaction([&] {
        insert.Open();
        if (insert.Eof())
            throw Exception("The database did not return the inserted row");
        TResultRow written = CurrentRow(insert);
        insert.Close(); // the statement ends before the commit
        return written;
    });
}

} // namespace zandolin
