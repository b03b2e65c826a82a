/*
 * Runs queries and inserts and reports their columns, rows and counts to a ResultSink. RunQuery
 * first offers a statement to ScanGenerated, which serves a plain scan of a generator-backed table
 * straight from its column patterns, optionally narrowed by ParseRowRange; anything else is
 * translated, prepared and stepped on SQLite, with Describe typing each column from the catalog, a
 * catalog view, a translation hint or the first row. RunAssigningSelect strips variable targets
 * from a select list and stores the last row. RunInsert rewrites the INSERT with an explicit
 * column list for RunChange and reads OUTPUT rows back by rowid.
 */
#include "CatalogViews.h"
#include "Errors.h"
#include "Generator.h"
#include "Session.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <sqlite3.h>

namespace zandolin::tds {

namespace {

// Finalizes a statement on every way out.
struct StatementGuard {
    sqlite3_stmt* Stmt;
    ~StatementGuard() { sqlite3_finalize(Stmt); }
};

// Used only for columns with neither a catalog origin nor a translation hint. Without a row every
// such column is nvarchar(4000); with one, the first row decides: an integer 3000000000 is bigint
// and 5 is int, text over 4000 bytes or a blob over 8000 bytes takes MaxLength, and NULL gives
// int.
SqlType TypeFromStorage(sqlite3_stmt* stmt, int i, bool haveRow) {
    if (!haveRow)
        return {TypeId::NVarChar, 4000};
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER: {
        int64_t v = sqlite3_column_int64(stmt, i);
        return {v >= INT32_MIN && v <= INT32_MAX ? TypeId::Int : TypeId::BigInt};
    }
    case SQLITE_FLOAT:
        return {TypeId::Float};
    case SQLITE_BLOB:
        return {TypeId::VarBinary, sqlite3_column_bytes(stmt, i) > 8000 ? MaxLength : 8000};
    case SQLITE_TEXT:
        return {TypeId::NVarChar, sqlite3_column_bytes(stmt, i) > 4000 ? MaxLength : 4000};
    default:
        return {TypeId::Int};
    }
}

// [name] with every "]" doubled, as a client would write the identifier.
std::string BracketQuoted(const std::string& name) {
    // a]b becomes [a]]b].
    std::string out = "[";
    for (char c : name)
        out += c == ']' ? std::string("]]") : std::string(1, c);
    return out + "]";
}

// A select-list item that can only mean the table column of that name.
bool IsPlainColumnName(const Tok& t) {
    // Quoted tokens always qualify; Op, Number and Variable tokens never do.
    if (t.Kind == TokKind::Quoted)
        return true;
    // Bare words that SQLite reads as values or keywords whatever the table's columns are called.
    static const char* notColumns[] = {"from",         "null",        "all", "distinct", "current_timestamp",
                                       "current_date", "current_time"};
    return t.Kind == TokKind::Word &&
           std::none_of(std::begin(notColumns), std::end(notColumns), [&](const char* w) { return t.Is(w); });
}

} // namespace

// Reads SQLite's source metadata for a result column; a computed expression has no origin and
// yields nothing. Columns of the temp database are catalog views, typed from their declared
// columns; any other database name is taken as a schema and looked up under a shared catalog lock,
// which adds Identity and TableName as well.
std::optional<ResultColumn> Session::OriginColumn(sqlite3_stmt* stmt, int i) {
    const char* db = sqlite3_column_database_name(stmt, i);
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* column = sqlite3_column_origin_name(stmt, i);
    if (!db || !table || !column)
        return std::nullopt;
    ResultColumn c;
    if (EqualsNoCase(db, "temp")) {
        const CatalogView* view = FindCatalogView(table);
        if (!view)
            return std::nullopt;
        for (const auto& vc : view->Columns)
            if (EqualsNoCase(vc.Name, column)) {
                c.Type = vc.Type;
                c.Nullable = vc.Nullable;
                return c;
            }
        return std::nullopt;
    }
    std::shared_lock lock(Current->Mutex);
    const SchemaDef* schema = Current->FindSchema(db);
    auto t = schema ? Current->FindTable(schema->SchemaId, table) : nullptr;
    // A CHANGETABLE result comes from a table named ChangeTablePrefix followed by the tracked
    // table's object id in decimal: SYS_CHANGE_ columns are bigint, and other columns are looked
    // up on the tracked table found by that id.
    if (!t && schema && std::string_view(table).starts_with(ChangeTablePrefix)) {
        // CHANGETABLE's key columns are the tracked table's; its versions are bigint.
        if (std::string_view(column).starts_with("SYS_CHANGE_")) {
            c.Type = SqlType{TypeId::BigInt};
            return c;
        }
        t = Current->FindTableById(std::atoi(table + ChangeTablePrefix.size()));
    }
    const ColumnDef* def = t ? t->FindColumn(column) : nullptr;
    // No matching column leaves Describe to fall back on a hint or the storage class.
    if (!def)
        return std::nullopt;
    c.Type = def->Type;
    c.Nullable = def->Nullable;
    c.Identity = def->Identity;
    c.TableName = t->Name;
    return c;
}

std::vector<ResultColumn> Session::Describe(sqlite3_stmt* stmt, const Translation& t, bool haveRow) {
    int n = sqlite3_column_count(stmt);
    // Translation items line up with result columns only when the counts are equal; otherwise no
    // item's hint or Unnamed flag is used.
    bool useItems = int(t.Items.size()) == n;
    std::vector<ResultColumn> columns;
    for (int i = 0; i < n; ++i) {
        auto origin = OriginColumn(stmt, i);
        ResultColumn c = origin ? *origin : ResultColumn{};
        if (!origin) {
            auto hint = useItems ? t.Items[size_t(i)].Type : std::nullopt;
            c.Type = hint ? *hint : TypeFromStorage(stmt, i, haveRow);
        }
        // An unnamed item, such as an expression without alias, is sent with an empty name instead
        // of SQLite's generated one.
        bool unnamed = useItems && t.Items[size_t(i)].Unnamed;
        c.Name = unnamed ? "" : sqlite3_column_name(stmt, i);
        columns.push_back(std::move(c));
    }
    return columns;
}

// SELECT [TOP n] * | column, ... FROM <generated table>: rows go straight from the patterns to the
// wire, without SQLite in between, so that the server keeps ahead of the fastest client in throughput
// tests. A list of plain column names takes the same way, since a real server serves it as cheaply
// as the star; anything else (expressions, aliases, qualified names, WHERE ...) is SQLite's.
bool Session::ScanGenerated(const Toks& s, ResultSink& sink) {
    // s[0] is taken to be SELECT. Returning false before anything is sent lets RunQuery fall back
    // to SQLite; true means the result was streamed.
    size_t i = 1;
    uint64_t limit = UINT64_MAX;
    // Only TOP followed by a bare number counts; TOP (n) falls through to SQLite.
    if (i + 1 < s.size() && s[i].Is("top") && s[i + 1].Kind == TokKind::Number) {
        limit = std::stoull(s[i + 1].Text);
        i += 2;
    }
    std::vector<const Tok*> named; // empty for the star
    if (i < s.size() && s[i].IsOp("*"))
        ++i;
    else
        for (;; ++i) {
            // An item that is not a plain name, such as an expression, ends the fast path; an
            // alias after a name leaves a token that is neither comma nor FROM, which fails the
            // test below.
            if (i >= s.size() || !IsPlainColumnName(s[i]))
                return false;
            named.push_back(&s[i++]);
            if (i >= s.size() || !s[i].IsOp(","))
                break;
        }
    if (i + 1 >= s.size() || !s[i].Is("from") || !s[i + 1].IsName())
        return false;
    ++i;
    ObjectName name;
    // A malformed name ends the fast path for a column list, but for the star its error is thrown
    // from here.
    try {
        name = ParseObjectName(s, i);
    } catch (const SqlError&) {
        if (!named.empty())
            return false; // reported as any other column list's
        throw;
    }
    const size_t whereAt = i;
    // Anything after the name except WHERE, such as ORDER BY or a join, goes to SQLite.
    if (i != s.size() && !s[i].Is("where"))
        return false;
    std::shared_ptr<TableDef> table;
    {
        // The lock covers only the lookup; the shared_ptr keeps the definition alive while rows
        // stream without it.
        std::shared_lock lock(Current->Mutex);
        const SchemaDef* schema = Current->FindSchema(name.Schema);
        table = schema ? Current->FindTable(schema->SchemaId, name.Name) : nullptr;
    }
    if (!table || !table->Generator)
        return false;
    std::vector<size_t> picked;
    // The star picks every column in declaration order; a list picks by ColumnId, 1-based with 0
    // for an unknown name, and may repeat a column.
    for (size_t k = 0; k < table->Columns.size() && named.empty(); ++k)
        picked.push_back(k);
    for (const Tok* t : named) {
        int id = table->ColumnId(t->Value);
        if (id == 0)
            return false; // SQLite reports the unknown column
        picked.push_back(size_t(id - 1));
    }
    RowRange range;
    // ParseRowRange starts after WHERE; a condition it cannot read sends the whole statement to
    // SQLite.
    if (whereAt != s.size() && !ParseRowRange(s, whereAt + 1, *table, range))
        return false;
    StreamGenerated(*table, picked, limit, sink, range);
    return true;
}

// "col >= 5 AND col < 9", "col < 9", "col IS NULL" ... over columns generated as ROW: the rows in
// that range, streamed as the whole table is (a key range read on several connections). False for
// anything else, which SQLite answers.
bool Session::ParseRowRange(const Toks& s, size_t i, const TableDef& table, RowRange& range) const {
    // Reads AND-ed comparisons of ROW-generated integer columns against unsigned literals and
    // narrows [First, Last] with each: "id >= 5 AND id < 9" gives First = max(First, 5) = 5 and
    // Last = min(Last, 8) = 8. OR, parentheses, signs and other operators return false.
    for (;;) {
        if (i >= s.size() || !IsPlainColumnName(s[i]))
            return false;
        const int id = table.ColumnId(s[i].Value);
        // The column must have integer storage (the same 'I' test StreamGenerated uses) and a
        // row-number pattern.
        if (id == 0 || StorageType(table.Columns[size_t(id - 1)].Type)[0] != 'I' ||
            !table.Generator->Spec->Columns[size_t(id - 1)].IsRowNumber())
            return false;
        ++i;
        if (i + 1 < s.size() && s[i].Is("is") && s[i + 1].Is("null")) {
            range.Last = 0; // a row number is never NULL
            i += 2;
        } else if (i + 1 < s.size() && s[i].Kind == TokKind::Op && s[i + 1].Kind == TokKind::Number &&
                   s[i + 1].Text.size() <= 18 &&
                   s[i + 1].Text.find_first_not_of("0123456789") == std::string::npos) {
            // The literal has at most 18 digits and nothing else, so std::stoull cannot overflow,
            // value + 1 cannot wrap, and decimals or exponents are refused.
            const uint64_t value = std::stoull(s[i + 1].Text);
            const std::string& op = s[i].Text;
            if (op == ">=" || op == "=")
                range.First = std::max(range.First, value);
            else if (op == ">")
                range.First = std::max(range.First, value + 1);
            // "=" narrows both ends to one value; "<" with 0 keeps Last at 0 rather than wrapping;
            // an operator outside these comparisons, such as "<>", returns false.
            if (op == "<=" || op == "=")
                range.Last = std::min(range.Last, value);
            else if (op == "<")
                range.Last = std::min(range.Last, value == 0 ? 0 : value - 1);
            else if (op != ">=" && op != ">" && op != "=")
                return false;
            i += 2;
        } else {
            return false;
        }
        // The conditions must end the statement; anything other than AND after one fails.
        if (i == s.size())
            return true;
        if (!s[i].Is("and"))
            return false;
        ++i;
    }
}

// Describes the picked columns from their declarations, then builds each row by formatting the
// picked patterns for consecutive row numbers from range.First. With 1000 generated rows, range
// [5, 8] and TOP 3, last is 8, four rows are in range and rows 5, 6 and 7 are sent.
void Session::StreamGenerated(const TableDef& table, const std::vector<size_t>& picked, uint64_t limit,
                              ResultSink& sink, const RowRange& range) {
    std::vector<ResultColumn> columns;
    std::vector<const char*> storage;
    std::vector<const ColumnPattern*> patterns;
    for (size_t k : picked) {
        const ColumnDef& c = table.Columns[k];
        // Named as declared, however the list wrote the name: SQLite names a column result so.
        columns.push_back({c.Name, c.Type, c.Nullable, c.Identity, table.Name});
        storage.push_back(StorageType(c.Type));
        patterns.push_back(&table.Generator->Spec->Columns[k]);
    }
    sink.Columns(columns);
    const uint64_t last = std::min(range.Last, table.Generator->Rows);
    const uint64_t inRange = last >= range.First ? last - range.First + 1 : 0;
    // Under FMTONLY no rows are sent, only the column metadata and a count of 0.
    uint64_t rows = FmtOnly ? 0 : std::min(limit, inRange);
    std::vector<std::string> buffers(columns.size());
    std::vector<Cell> cells(columns.size());
    for (uint64_t sent = 1, row = range.First; sent <= rows; ++sent, ++row) {
        for (size_t k = 0; k < cells.size(); ++k) {
            const ColumnPattern& pattern = *patterns[k];
            // A pattern that yields no value for a row gives a NULL cell.
            if (!pattern.Format(row, buffers[k])) {
                cells[k] = Cell{};
                continue;
            }
            const std::string& text = pattern.K == ColumnPattern::Repeat ? pattern.Repeated : buffers[k];
            // Repeated bytes are the value itself; a template's text ("0x00FF") is read like a literal.
            bool blob = storage[k][0] == 'B' && pattern.K == ColumnPattern::Repeat;
            cells[k] = Cell{blob ? Cell::Blob : Cell::Text, 0, 0, text};
            // Integer storage is parsed with std::from_chars and stays text unless the whole text
            // is a number: "12" becomes 12, "12a" stays text.
            if (storage[k][0] == 'I') {
                int64_t v = 0;
                auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                if (ec == std::errc() && end == text.data() + text.size())
                    cells[k] = Cell{Cell::Integer, v, 0, {}};
            }
        }
        sink.Row(columns, cells);
        // With DropAfterRows set, the connection is dropped once exactly that many rows are out; 0
        // disables it.
        if (Faults.DropAfterRows && sent == Faults.DropAfterRows)
            sink.DropConnection();
        // Cancellation is checked after each row, so a cancel ends the stream after the current
        // row.
        if (sink.CancelRequested())
            throw Cancelled();
    }
    // The count is reported with DoneCount whatever NOCOUNT is set to.
    RowCount = int64_t(rows);
    sink.StatementDone(DoneCount, CmdSelect, rows);
}

void Session::RunQuery(const Toks& s, size_t from, ResultSink& sink) {
    // Only a query starting at token 0 is offered to the fast path.
    if (from == 0 && ScanGenerated(s, sink))
        return;
    Translation t = Translate(s, from, s.size(), *this);
    Refresh(t.UsesCatalog);
    StatementGuard guard{Prepare(t.Sql)};
    Bind(guard.Stmt);
    // Under FMTONLY the statement is prepared and never stepped, so only its columns are reported,
    // typed without a row.
    int rc = FmtOnly ? SQLITE_DONE : sqlite3_step(guard.Stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        ThrowSqlite(rc);
    // No result columns means a statement without a result set: its changed-row count is reported,
    // with status 0 under NOCOUNT.
    if (sqlite3_column_count(guard.Stmt) == 0) {
        RowCount = sqlite3_changes64(Db);
        return sink.StatementDone(NoCount ? 0 : DoneCount, CmdNone, uint64_t(RowCount));
    }
    auto columns = Describe(guard.Stmt, t, rc == SQLITE_ROW);
    sink.Columns(columns);
    std::vector<Cell> cells(columns.size());
    uint64_t rows = 0;
    // The first row was already stepped to above; each pass sends it before stepping again.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(guard.Stmt)) {
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = CellOfColumn(guard.Stmt, int(i));
        sink.Row(columns, cells);
        ++rows;
        if (Faults.DropAfterRows && rows == Faults.DropAfterRows)
            sink.DropConnection();
        if (sink.CancelRequested())
            throw Cancelled();
    }
    if (rc != SQLITE_DONE)
        ThrowSqlite(rc);
    RowCount = int64_t(rows);
    sink.StatementDone(DoneCount, CmdSelect, rows);
}

// SELECT @a = expr, @b = expr FROM ...: the last row's values go into the variables.
void Session::RunAssigningSelect(const Toks& s, ResultSink& sink) {
    // Strips each top-level "@var =" from the select list and keeps the expressions and the rest
    // of the statement: "SELECT @a = x, @b = y + 1 FROM t" runs as "SELECT x, y + 1 FROM t" with
    // targets a and b. Every row overwrites the targets, so the last row wins and an empty result
    // leaves them unchanged.
    Toks rewritten{s[0]};
    std::vector<std::string> targets;
    size_t i = 1;
    int depth = 0;
    bool expectTarget = true;
    for (; i < s.size(); ++i) {
        const Tok& t = s[i];
        // The list ends at a top-level FROM, WHERE, GROUP, ORDER or HAVING; everything from there
        // on is copied unchanged.
        if (depth == 0 && (t.Is("from") || t.Is("where") || t.Is("group") || t.Is("order") || t.Is("having")))
            break;
        if (expectTarget) {
            // Each item must start with a declared @variable followed by "="; the extra increment
            // below skips the "=".
            if (t.Kind != TokKind::Variable || i + 1 >= s.size() || !s[i + 1].IsOp("="))
                throw SyntaxErrorNear(t.Text);
            std::string name = LowerAscii(t.Value);
            if (!Variables.count(name))
                throw MustDeclare(t.Text);
            targets.push_back(name);
            ++i;
            expectTarget = false;
            continue;
        }
        if (t.IsOp("("))
            ++depth;
        if (t.IsOp(")"))
            --depth;
        // A comma at depth 0 ends an item and is kept in the rewritten list.
        if (depth == 0 && t.IsOp(","))
            expectTarget = true;
        rewritten.push_back(t);
    }
    rewritten.insert(rewritten.end(), s.begin() + long(i), s.end());
    Translation t = Translate(rewritten, *this);
    Refresh(t.UsesCatalog);
    StatementGuard guard{Prepare(t.Sql)};
    Bind(guard.Stmt);
    int rc;
    int64_t rows = 0;
    while ((rc = sqlite3_step(guard.Stmt)) == SQLITE_ROW) {
        ++rows;
        // Column k goes to target k, which holds as long as each expression yields one column.
        for (size_t k = 0; k < targets.size(); ++k) {
            Cell c = CellOfColumn(guard.Stmt, int(k));
            Variables[targets[k]].Val = Value{c.K, c.I, c.D, std::string(c.S)};
        }
    }
    if (rc != SQLITE_DONE)
        ThrowSqlite(rc);
    RowCount = rows;
    sink.StatementDone(NoCount ? 0 : DoneCount, CmdSelect, uint64_t(rows));
}

namespace {

// Passes everything on but the end of the statement, for a statement whose result comes after it.
class StatementDoneSwallowed : public ResultSink {
public:
    explicit StatementDoneSwallowed(ResultSink& inner) : Inner(inner) {}
    void Columns(const std::vector<ResultColumn>& columns) override { Inner.Columns(columns); }
    void Row(const std::vector<ResultColumn>& columns, const std::vector<Cell>& cells) override {
        Inner.Row(columns, cells);
    }
    // Dropped so the INSERT's end does not reach the client ahead of the OUTPUT rows; RunQuery
    // sends the statement end instead.
    void StatementDone(uint16_t, uint16_t, uint64_t) override {}
    void Message(const ServerMessage& message, bool error) override { Inner.Message(message, error); }
    void EnvChange(EnvChangeType type, const std::string& newValue, const std::string& oldValue) override {
        Inner.EnvChange(type, newValue, oldValue);
    }
    bool CancelRequested() override { return Inner.CancelRequested(); }
    bool PollCancel() override { return Inner.PollCancel(); }
    void DropConnection() override { Inner.DropConnection(); }

private:
    // Held by reference, so the wrapper must not outlive the sink it wraps.
    ResultSink& Inner;
};

// "OUTPUT inserted.a, inserted.b" (or inserted.*) at i: the list without its "inserted." prefixes,
// and i moved past it; nothing when the statement has no OUTPUT.
Toks TakeOutputList(const Toks& s, size_t& i) {
    // Stops at VALUES, DEFAULT or SELECT; each "inserted" "." pair is dropped, so "OUTPUT
    // inserted.a, inserted.*" becomes "a , *". Other tokens are copied unchanged, and an empty
    // list is a syntax error.
    if (i >= s.size() || !s[i].Is("output"))
        return {};
    Toks list;
    for (++i; i < s.size() && !s[i].Is("values") && !s[i].Is("default") && !s[i].Is("select"); ++i) {
        if (s[i].Is("inserted") && i + 1 < s.size() && s[i + 1].IsOp("."))
            ++i;
        else
            list.push_back(s[i]);
    }
    if (list.empty())
        throw SyntaxErrorNear("output", true);
    return list;
}

} // namespace

void Session::RunInsert(const Toks& s, ResultSink& sink) {
    size_t i = 1;
    if (i < s.size() && s[i].Is("into"))
        ++i;
    size_t nameAt = i;
    ObjectName name = ParseObjectName(s, i);
    auto table = TableOrThrow(name);
    std::vector<std::string> columns;
    // A "(" followed by a name other than SELECT is a column list, which tells "INSERT t (a, b)"
    // from "INSERT t (SELECT ...)"; only name tokens inside it are kept.
    bool explicitList =
        i < s.size() && s[i].IsOp("(") && i + 1 < s.size() && s[i + 1].IsName() && !s[i + 1].Is("select");
    if (explicitList) {
        for (++i; i < s.size() && !s[i].IsOp(")"); ++i)
            if (s[i].IsName())
                columns.push_back(s[i].Value);
        ++i;
    }
    // OUTPUT is looked for after the column list and before VALUES, SELECT or DEFAULT.
    const Toks output = TakeOutputList(s, i);
    const ColumnDef* identity = table->IdentityColumn();
    bool insertOn = IdentityInsert.count(table->ObjectId) > 0;
    // Explicit identity values need both a column list and IDENTITY_INSERT ON: naming the identity
    // column with it off gives 544, and having it on without a list gives 8101.
    if (identity && explicitList && !insertOn &&
        std::any_of(columns.begin(), columns.end(), [&](auto& c) { return EqualsNoCase(c, identity->Name); }))
        throw SqlError({544, 1, 16,
                        fmt::format("Cannot insert explicit value for identity column in table '{}' when "
                                    "IDENTITY_INSERT is set to OFF.",
                                    table->Name)},
                       false);
    if (identity && !explicitList && insertOn)
        throw SqlError({8101, 1, 16,
                        fmt::format("An explicit value for the identity column in table '{}' can only be "
                                    "specified when a column list is used and IDENTITY_INSERT is ON.",
                                    table->Name)},
                       false);
    for (const std::string& column : columns)
        if (const ColumnDef* c = table->FindColumn(column); c && c->Computed)
            throw SqlError(
                {271, 1, 16,
                 fmt::format("The column \"{}\" cannot be modified because it is either a computed "
                             "column or is the result of a UNION operator.",
                             c->Name)},
                false);
    // Without a column list, SQL Server fills every column except identity, timestamp and computed ones.
    bool defaultValues = i < s.size() && s[i].Is("default");
    // For a table (id identity, name, ts timestamp, total computed) the list becomes [name], so
    // the VALUES line up with the insertable columns; DEFAULT VALUES gets no list.
    if (!explicitList && !defaultValues) {
        for (const auto& c : table->Columns)
            if (!c.Identity && c.Type.Id != TypeId::Timestamp && !c.Computed)
                columns.push_back(c.Name);
    }
    // Parsing the name again from nameAt finds where its tokens end, so they can be copied as
    // written.
    size_t nameEnd = nameAt;
    ParseObjectName(s, nameEnd);
    // The rewrite is INSERT INTO, the name as written, the bracket-quoted column list, then the
    // tokens from i on; an OUTPUT clause is left out because i is already past it.
    Toks rewritten{Tok{TokKind::Word, "INSERT", "INSERT", 0}, Tok{TokKind::Word, "INTO", "INTO", 0}};
    rewritten.insert(rewritten.end(), s.begin() + long(nameAt), s.begin() + long(nameEnd));
    if (!columns.empty()) {
        rewritten.push_back(Tok{TokKind::Op, "(", "(", 0});
        for (size_t k = 0; k < columns.size(); ++k) {
            if (k)
                rewritten.push_back(Tok{TokKind::Op, ",", ",", 0});
            rewritten.push_back(Tok{TokKind::Quoted, BracketQuoted(columns[k]), columns[k], 0});
        }
        rewritten.push_back(Tok{TokKind::Op, ")", ")", 0});
    }
    rewritten.insert(rewritten.end(), s.begin() + long(i), s.end());
    Refresh(false);
    if (output.empty())
        return RunChange(rewritten, Translate(rewritten, *this).Sql, CmdInsert, sink);
    // OUTPUT inserted.<columns>: the rows as the table holds them once identity and timestamp
    // values are in, read back by their rowids (an insert appends them one after another).
    StatementDoneSwallowed quiet(sink);
    RunChange(rewritten, Translate(rewritten, *this).Sql, CmdInsert, quiet);
    // The new rows are taken to hold the RowCount rowids ending at the last one: three rows ending
    // at rowid 12 are read back with rowid > 9 and rowid <= 12.
    const int64_t last = sqlite3_last_insert_rowid(Db);
    const std::string select = fmt::format("select {} from {} where rowid > {} and rowid <= {}",
                                           JoinTokens(output, 0, output.size()),
                                           JoinTokens(s, nameAt, nameEnd), last - RowCount, last);
    RunQuery(Lex(select), 0, sink);
}

// Steps the statement to completion, discarding any rows. An interrupt becomes Cancelled; any
// other failure is turned into a SQL Server message through MessageFromSqlite, which names the
// verb (any command other than insert or update is called DELETE) and may clear abortBatch.
void Session::RunChange(const Toks& s, const std::string& sql, uint16_t command, ResultSink& sink) {
    Refresh(false);
    StatementGuard guard{Prepare(sql)};
    Bind(guard.Stmt);
    int rc;
    while ((rc = sqlite3_step(guard.Stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_INTERRUPT)
        throw Cancelled();
    if (rc != SQLITE_DONE) {
        bool abortBatch = true;
        std::string verb = command == CmdInsert ? "INSERT" : command == CmdUpdate ? "UPDATE" : "DELETE";
        ServerMessage m = MessageFromSqlite(SqliteMessage(), *Current, verb, abortBatch);
        throw SqlError(m, abortBatch);
    }
    (void)s;
    // sqlite3_changes64 is the number of rows the last completed INSERT, UPDATE or DELETE changed;
    // NOCOUNT sends status 0 but RowCount keeps the count.
    RowCount = sqlite3_changes64(Db);
    sink.StatementDone(NoCount ? 0 : DoneCount, command, uint64_t(RowCount));
}

} // namespace zandolin::tds
