/*
 * Handles DROP, ALTER TABLE and GENERATE for the session's current database. Each change touches
 * two places: the SQLite objects in an attached schema file, written through Exec after
 * Refresh(false), and the in-memory TableDef model, edited under the database's unique lock.
 * Lookups take the shared lock. After each edit, Current->Changed() marks the database changed.
 */
#include "DdlParsing.h"
#include "Errors.h"
#include "Generator.h"
#include "Session.h"

#include <algorithm>
#include <fmt/format.h>
#include <sqlite3.h>

namespace zandolin::tds {

using namespace ddl;

// The names in a DROP TABLE or VIEW list are handled one at a time, so an error on a later name
// leaves the earlier ones dropped.
void Session::RunDrop(const Toks& s, ResultSink& sink) {
    if (s.size() < 3)
        throw SyntaxErrorNear(s.back().Text);
    const Tok& what = s[1];
    size_t i = 2;
    // IF EXISTS sits between the object kind and the first name.
    bool ifExists = i + 1 < s.size() && s[i].Is("if") && s[i + 1].Is("exists");
    if (ifExists)
        i += 2;
    if (what.Is("table") || what.Is("view")) {
        while (i < s.size()) {
            ObjectName name = ParseObjectName(s, i);
            std::shared_ptr<TableDef> table;
            {
                std::shared_lock lock(Current->Mutex);
                const SchemaDef* schema = Current->FindSchema(name.Schema);
                table = schema ? Current->FindTable(schema->SchemaId, name.Name) : nullptr;
            }
            // A table that another table's foreign key references cannot be dropped, not even with
            // IF EXISTS, because this check comes before the existence check.
            if (table && !table->IsView) {
                std::shared_lock lock(Current->Mutex);
                if (Current->FindReferencingTable(table->ObjectId))
                    throw SqlError({3726, 1, 16,
                                    fmt::format("Could not drop object '{}.{}' because it is referenced by a "
                                                "FOREIGN KEY constraint.",
                                                name.Schema, table->Name)});
            }
            // A name that resolves to the other kind, such as a view under DROP TABLE, counts as
            // missing.
            if (!table || table->IsView != what.Is("view")) {
                if (!ifExists)
                    throw SqlError(
                        {3701, 5, 11,
                         fmt::format("Cannot drop the {} '{}', because it does not exist or you do not "
                                     "have permission.",
                                     what.Is("view") ? "view" : "table",
                                     name.Schema == "dbo" ? name.Name : name.Schema + "." + name.Name)});
            } else {
                Refresh(false);
                Exec(fmt::format("DROP {} {}.{}", table->IsView ? "VIEW" : "TABLE",
                                 QuoteSqliteName(name.Schema), QuoteSqliteName(table->Name)));
                // When ChangeTrackingMinValid is set, the table's change table in the same schema
                // is dropped as well.
                if (table->ChangeTrackingMinValid)
                    Exec(fmt::format("DROP TABLE IF EXISTS {}.{}", QuoteSqliteName(name.Schema),
                                     QuoteSqliteName(table->ChangeTableName())));
                std::unique_lock lock(Current->Mutex);
                // The model entry and any IDENTITY_INSERT setting go only after SQLite has dropped
                // the table, so a failed DROP leaves the model unchanged.
                std::erase(Current->Tables, table);
                IdentityInsert.erase(table->ObjectId);
                Current->Changed();
            }
            if (i < s.size() && s[i].IsOp(","))
                ++i;
            else
                break;
        }
    } else if (what.Is("index")) {
        // DROP INDEX ix ON t, or DROP INDEX t.ix
        ObjectName first = ParseObjectName(s, i);
        // The parser reads 'DROP INDEX t.ix' as schema t and name ix, so without ON the schema
        // part is taken as the table name in dbo.
        ObjectName table = first;
        std::string index = first.Name;
        if (i < s.size() && s[i].Is("on")) {
            ++i;
            table = ParseObjectName(s, i);
        } else {
            table = {"dbo", first.Schema};
        }
        auto t = TableOrThrow(table);
        std::unique_lock lock(Current->Mutex);
        auto it = std::find_if(t->Indexes.begin(), t->Indexes.end(),
                               [&](const IndexDef& ix) { return EqualsNoCase(ix.Name, index); });
        if (it == t->Indexes.end()) {
            if (!ifExists)
                throw SqlError(
                    {3701, 7, 11,
                     fmt::format("Cannot drop the index '{}.{}', because it does not exist or you do not "
                                 "have permission.",
                                 t->Name, index)});
        } else {
            // Generated tables have no SQLite index; stored ones are named
            // zt_index_<objectId>_<indexId>, for example zt_index_7_2.
            if (!t->Generator)
                Exec(fmt::format("DROP INDEX IF EXISTS {}.\"zt_index_{}_{}\"", QuoteSqliteName(table.Schema),
                                 t->ObjectId, it->IndexId));
            t->Indexes.erase(it);
            Current->Changed();
        }
    } else if (!what.Is("schema") && !what.Is("login") && !what.Is("database")) {
        throw SyntaxErrorNear(what.Text);
    }
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// ALTER TABLE t [WITH CHECK|NOCHECK] ADD column definitions or [CONSTRAINT n] PRIMARY KEY / UNIQUE
// (...) / FOREIGN KEY (...) REFERENCES ...
void Session::RunAlter(const Toks& s, ResultSink& sink) {
    if (s.size() > 1 && s[1].Is("database"))
        return RunAlterDatabase(s, sink);
    if (s.size() < 5 || !s[1].Is("table"))
        throw SyntaxErrorNear(s.size() > 1 ? s[1].Text : s[0].Text);
    size_t i = 2;
    ObjectName name = ParseObjectName(s, i);
    auto table = TableOrThrow(name);
    // ENABLE or DISABLE CHANGE_TRACKING directly after the table name goes to its own handler.
    if (i + 1 < s.size() && (s[i].Is("enable") || s[i].Is("disable")) && s[i + 1].Is("change_tracking"))
        return AlterChangeTracking(table, name.Schema, s[i].Is("enable"), sink);
    bool noCheck = false;
    if (i + 1 < s.size() && s[i].Is("with") && (s[i + 1].Is("check") || s[i + 1].Is("nocheck"))) {
        // NOCHECK only marks an added CHECK constraint as not trusted.
        noCheck = s[i + 1].Is("nocheck"); // rows are never checked here, but the catalog tells
        i += 2;
    }
    if (i >= s.size() || !s[i].Is("add"))
        throw SyntaxErrorNear(i < s.size() ? s[i].Text : name.Name);
    ++i;
    std::string given;
    // CONSTRAINT name applies to whichever constraint follows; when it is absent, a system name is
    // made.
    if (i + 1 < s.size() && s[i].Is("constraint")) {
        given = s[i + 1].Value;
        i += 2;
    }
    if (i < s.size() && s[i].Is("foreign")) {
        AddForeignKey(s, i, name, given);
        return sink.StatementDone(DoneFinal, CmdNone, 0);
    }
    if (i < s.size() && s[i].Is("check")) {
        CheckDef check = ParseCheck(s, i, s.size(), given, "");
        check.NotTrusted = noCheck;
        std::unique_lock lock(Current->Mutex);
        AddCheck(*table, std::move(check));
        Current->Changed();
        return sink.StatementDone(DoneFinal, CmdNone, 0);
    }
    if (s[i].Is("primary") || s[i].Is("unique")) {
        IndexDef ix;
        ix.PrimaryKey = s[i].Is("primary");
        // PRIMARY KEY takes two tokens and UNIQUE one; with no CLUSTERED or NONCLUSTERED option,
        // only a primary key is clustered.
        i += ix.PrimaryKey ? 2 : 1;
        ix.Clustered = ClusteredOption(s, i, s.size()).value_or(ix.PrimaryKey);
        ix.Columns = IndexColumns(s, i, s.size());
        ix.Unique = true;
        ix.UniqueConstraint = !ix.PrimaryKey;
        {
            std::unique_lock lock(Current->Mutex);
            ix.ConstraintObjectId = Current->NewObjectId();
            ix.Name = given.empty() ? SystemConstraintName(ix.PrimaryKey ? "PK" : "UQ", table->Name, "",
                                                           ix.ConstraintObjectId)
                                    : given;
            // A clustered index takes id 1; any other takes the highest existing id plus one, but
            // at least 2, so ids 1 and 3 give 4. When an index is already clustered, the new one
            // becomes nonclustered.
            int next = 2;
            for (const auto& other : table->Indexes) {
                next = std::max(next, other.IndexId + 1);
                if (other.Clustered)
                    ix.Clustered = false;
            }
            ix.IndexId = ix.Clustered ? 1 : next;
        }
        // The storage is created before the model lists the index, so a failure here leaves the
        // model as it was.
        AddIndexStorage(*table, ix, name.Schema);
        std::unique_lock lock(Current->Mutex);
        // Primary-key columns become NOT NULL in the model.
        for (auto& c : table->Columns)
            for (const auto& k : ix.Columns)
                if (ix.PrimaryKey && EqualsNoCase(c.Name, k.Name))
                    c.Nullable = false;
        table->Indexes.push_back(ix);
        Current->Changed();
        return sink.StatementDone(DoneFinal, CmdNone, 0);
    }
    // ADD column type [NULL | NOT NULL] [DEFAULT x]
    ColumnDef c;
    c.Name = s[i++].Value;
    auto type = TypeFromTokens(s, i, s.size());
    if (!type)
        throw SyntaxErrorNear(s[i - 1].Text);
    c.Type = *type;
    // NOT NULL anywhere after the type clears Nullable; DEFAULT takes the rest of the statement as
    // its text and ends the scan.
    for (; i < s.size(); ++i) {
        if (s[i].Is("not") && i + 1 < s.size() && s[i + 1].Is("null"))
            c.Nullable = false;
        if (s[i].Is("default")) {
            c.Default = DefaultText(s, i + 1, s.size());
            break;
        }
    }
    // Character columns are stored with COLLATE NOCASE, so comparisons ignore case.
    std::string def = QuoteSqliteName(c.Name) + " " + StorageType(c.Type) +
                      (IsCharStorage(c.Type) ? " COLLATE NOCASE" : "");
    if (c.Default) {
        Toks t = Lex(*c.Default);
        // The default is lexed and translated to SQLite SQL before it goes into the column
        // definition.
        def += " DEFAULT (" + Translate(t, *this).Sql + ")";
    }
    Refresh(false);
    Exec(fmt::format("ALTER TABLE {}.{} ADD COLUMN {}", QuoteSqliteName(name.Schema),
                     QuoteSqliteName(table->Name), def));
    std::unique_lock lock(Current->Mutex);
    // The default's object id and system name are assigned only after ALTER TABLE succeeded, so a
    // failed statement leaves the model untouched.
    if (c.Default) {
        c.DefaultObjectId = Current->NewObjectId();
        c.DefaultName = SystemConstraintName("DF", table->Name, c.Name, c.DefaultObjectId);
    }
    table->Columns.push_back(c);
    Current->Changed();
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

// GENERATE n ROWS INTO table (column = pattern, ...): the table's rows are produced when read.
void Session::RunGenerate(const Toks& s, ResultSink& sink) {
    // The row count has to be a number token, followed by ROWS INTO.
    if (s.size() < 5 || s[1].Kind != TokKind::Number || !s[2].Is("rows") || !s[3].Is("into"))
        throw SyntaxErrorNear(s.size() > 1 ? s[1].Text : s[0].Text);
    size_t i = 4;
    ObjectName name = ParseObjectName(s, i);
    auto table = TableOrThrow(name);
    if (table->IsView)
        throw SyntaxErrorNear(name.Name);
    if (std::any_of(table->Columns.begin(), table->Columns.end(),
                    [](const ColumnDef& c) { return c.Computed; }))
        throw SqlError(
            {50000, 1, 16, "The test server generates no rows into a table with computed columns."});
    auto spec = std::make_shared<GeneratorSpec>();
    spec->Columns.resize(table->Columns.size());
    // Each 'column = pattern' item ends at a depth-0 comma or at the closing parenthesis; columns
    // that are not named keep a default-constructed pattern.
    if (i < s.size() && s[i].IsOp("(")) {
        size_t close = MatchingParen(s, i, s.size());
        size_t start = i + 1;
        for (size_t k = start, depth = 0; k <= close; ++k) {
            if (k < close && s[k].IsOp("("))
                ++depth;
            else if (k < close && s[k].IsOp(")"))
                --depth;
            if (!(k == close || (depth == 0 && s[k].IsOp(","))))
                continue;
            // An item needs at least a name, '=' and one pattern token.
            if (k - start < 3 || !s[start + 1].IsOp("="))
                throw SyntaxErrorNear(s[start].Text);
            // ColumnId returns a 1-based position, or 0 for an unknown name.
            int id = table->ColumnId(s[start].Value);
            if (!id)
                throw SqlError({207, 1, 16, fmt::format("Invalid column name '{}'.", s[start].Value)});
            spec->Columns[size_t(id - 1)] = ParsePattern(s, start + 2, k);
            start = k + 1;
        }
    }
    Refresh(false);
    // The stored table and its rows are dropped and replaced by the SQL from GeneratedTableSql,
    // which produces rows from the generator when they are read.
    Exec(fmt::format("DROP TABLE {}.{}", QuoteSqliteName(name.Schema), QuoteSqliteName(table->Name)));
    {
        std::unique_lock lock(Current->Mutex);
        // A row count that stoull cannot convert throws a logic_error, which RunStatement reports
        // as a failed statement.
        table->Generator = GeneratorDef{std::stoull(s[1].Text), spec};
    }
    Exec(GeneratedTableSql(name.Schema, *table, Current->Id));
    Current->Changed();
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

} // namespace zandolin::tds
