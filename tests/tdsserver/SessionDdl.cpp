/*
 * Carries out T-SQL CREATE statements: RunCreate dispatches on the keyword to the creators of
 * tables, indexes, views, schemas, databases and logins. Creating a table parses the token list
 * into a TableDef, gives out object and index ids under the database's exclusive lock, then builds
 * the SQLite storage (table, indexes and triggers for identity and timestamp columns) and only
 * then publishes the definition in Current->Tables. Creating a view translates its body, runs
 * CREATE VIEW in SQLite and reads its column types back from a query of the new view. Catalog
 * reads take Current->Mutex shared, changes take it exclusively and end with Current->Changed().
 */
#include "ComputedColumns.h"
#include "DdlParsing.h"
#include "Errors.h"
#include "Generator.h"
#include "Session.h"

#include <algorithm>
#include <fmt/format.h>
#include <sqlite3.h>

namespace zandolin::tds {

using namespace ddl;

void Session::RunCreate(const Toks& s, ResultSink& sink) {
    size_t i = 1;
    bool unique = false;
    if (i < s.size() && s[i].Is("unique")) {
        unique = true;
        ++i;
    }
    if (i < s.size() && (s[i].Is("clustered") || s[i].Is("nonclustered")))
        ++i;
    if (i >= s.size())
        throw SyntaxErrorNear(s.back().Text);
    const Tok& what = s[i];
    // A UNIQUE before TABLE or VIEW falls through to the syntax error. CreateIndex is handed
    // position 1, not i + 1, so it reads UNIQUE and CLUSTERED/NONCLUSTERED again itself.
    if (what.Is("table") && !unique)
        CreateTable(s, i + 1);
    else if (what.Is("index"))
        CreateIndex(s, 1);
    else if (what.Is("view") && !unique)
        CreateView(s, i + 1);
    else if (what.Is("schema"))
        CreateSchema(s, i + 1);
    else if (what.Is("database"))
        CreateDatabase(s, i + 1);
    else if (what.Is("login"))
        CreateLogin(s, i + 1);
    else
        throw SyntaxErrorNear(what.Text, true);
    sink.StatementDone(DoneFinal, CmdNone, 0);
}

void Session::CreateTable(const Toks& s, size_t i) {
    ObjectName name = ParseObjectName(s, i);
    const SchemaDef schema = SchemaOrThrow(name.Schema);
    {
        std::shared_lock lock(Current->Mutex);
        if (Current->FindTable(schema.SchemaId, name.Name))
            throw SqlError(
                {2714, 6, 16,
                 fmt::format("There is already an object named '{}' in the database.", name.Name)});
    }
    if (i >= s.size() || !s[i].IsOp("("))
        throw SyntaxErrorNear(i < s.size() ? s[i].Text : name.Name);
    size_t close = MatchingParen(s, i, s.size());
    auto table = std::make_shared<TableDef>();
    table->Name = name.Name;
    table->SchemaId = schema.SchemaId;
    table->CreateDate = NowText();
    std::vector<std::pair<std::string, IndexDef>> constraints; // given name, index
    std::vector<ForeignKeyClause> foreignKeys;
    std::vector<CheckDef> checks; // definitions as written until every column is known

    size_t start = i + 1;
    // Splits the text between the opening parenthesis and its match into top-level comma-separated
    // parts. depth counts nested parentheses, so the commas in decimal(10, 2) or inside a CHECK
    // expression do not split, and k == close ends the last part. For example, "(id int, price
    // decimal(10, 2))" gives the parts "id int" and "price decimal(10, 2)".
    for (size_t k = start, depth = 0; k <= close; ++k) {
        if (k < close && s[k].IsOp("("))
            ++depth;
        else if (k < close && s[k].IsOp(")"))
            --depth;
        if (!(k == close || (depth == 0 && s[k].IsOp(","))))
            continue;
        size_t a = start, b = k;
        start = k + 1;
        // An empty part, as from a trailing comma, is skipped.
        if (a >= b)
            continue;
        std::string constraintName;
        // A table-level CONSTRAINT name goes to whichever constraint follows it.
        if (s[a].Is("constraint")) {
            constraintName = s[a + 1].Value;
            a += 2;
        }
        if (s[a].Is("primary") || s[a].Is("unique")) {
            IndexDef ix;
            ix.PrimaryKey = s[a].Is("primary");
            // PRIMARY KEY is two tokens, UNIQUE one.
            a += ix.PrimaryKey ? 2 : 1;
            // Unless CLUSTERED or NONCLUSTERED is written, a primary key is clustered and a unique
            // constraint is not.
            ix.Clustered = ClusteredOption(s, a, b).value_or(ix.PrimaryKey);
            ix.Columns = IndexColumns(s, a, b);
            constraints.emplace_back(constraintName, ix);
            continue;
        }
        if (s[a].Is("foreign")) {
            foreignKeys.push_back(ParseForeignKey(s, a, b, ""));
            foreignKeys.back().GivenName = constraintName;
            // ParseForeignKey has to use up the whole part, and any tokens left over are a syntax
            // error.
            if (a < b)
                throw SyntaxErrorNear(s[a].Text);
            continue;
        }
        if (s[a].Is("check")) {
            checks.push_back(ParseCheck(s, a, b, constraintName, ""));
            continue;
        }
        // Every other part is a column: its name, then either AS and an expression (a computed
        // column) or a type followed by options.
        ColumnDef c;
        c.Name = s[a++].Value;
        if (a < b && s[a].Is("as")) {
            ParseComputedColumn(s, a, b, c, checks);
            table->Columns.push_back(c);
            continue;
        }
        size_t typeAt = a;
        auto type = TypeFromTokens(s, a, b);
        // The column number in error 2715 is its 1-based place among the columns added so far, so
        // constraint parts before it do not count.
        if (!type)
            throw SqlError({2715, 6, 16,
                            fmt::format("Column, parameter, or variable #{}: Cannot find data type {}.",
                                        table->Columns.size() + 1, s[typeAt].Text)});
        c.Type = *type;
        if (c.Type.Id == TypeId::Timestamp)
            c.Nullable = false;
        // A CONSTRAINT name waits here until the next DEFAULT, PRIMARY/UNIQUE, FOREIGN/REFERENCES
        // or CHECK option takes it.
        std::string pendingName;
        while (a < b) {
            if (s[a].Is("not") && a + 1 < b && s[a + 1].Is("null")) {
                c.Nullable = false;
                a += 2;
            } else if (s[a].Is("null")) {
                ++a;
            } else if (s[a].Is("identity")) {
                c.Identity = true;
                c.Nullable = false;
                ++a;
                if (a < b && s[a].IsOp("(")) {
                    size_t end = MatchingParen(s, a, b);
                    std::vector<std::string> args;
                    for (size_t n = a + 1; n < end; ++n) {
                        if (s[n].IsOp(","))
                            continue;
                        // Joins a unary minus to its number, so IDENTITY(100, -5) gives the seed
                        // 100 and the increment -5. With any other argument count, Seed and
                        // Increment keep their ColumnDef values.
                        bool negative = s[n].IsOp("-") && n + 1 < end;
                        if (negative)
                            ++n;
                        args.push_back((negative ? "-" : "") + s[n].Text);
                    }
                    if (args.size() == 2) {
                        c.Seed = std::stoll(args[0]);
                        c.Increment = std::stoll(args[1]);
                    }
                    a = end + 1;
                }
            } else if (s[a].Is("constraint")) {
                pendingName = s[a + 1].Value;
                a += 2;
            } else if (s[a].Is("default")) {
                size_t e = ++a;
                // The default runs to the first token at depth zero that ends a column part, so
                // DEFAULT (getdate()) NOT NULL stops at NOT.
                for (int depth = 0; e < b; ++e) {
                    if (s[e].IsOp("("))
                        ++depth;
                    else if (s[e].IsOp(")"))
                        --depth;
                    else if (depth == 0 && EndsColumnPart(s[e]))
                        break;
                }
                c.Default = DefaultText(s, a, e);
                c.DefaultName = pendingName;
                pendingName.clear();
                a = e;
            } else if (s[a].Is("primary") || s[a].Is("unique")) {
                IndexDef ix;
                ix.PrimaryKey = s[a].Is("primary");
                a += ix.PrimaryKey ? 2 : 1;
                ix.Clustered = ClusteredOption(s, a, b).value_or(ix.PrimaryKey);
                ix.Columns = {{c.Name}};
                constraints.emplace_back(pendingName, ix);
                pendingName.clear();
            } else if (s[a].Is("collate")) {
                // COLLATE and its name are skipped, and character columns are stored with NOCASE
                // whatever the collation.
                a += 2;
            } else if (s[a].Is("foreign") || s[a].Is("references")) {
                foreignKeys.push_back(ParseForeignKey(s, a, b, c.Name));
                foreignKeys.back().GivenName = pendingName;
                pendingName.clear();
            } else if (s[a].Is("check")) {
                checks.push_back(ParseCheck(s, a, b, pendingName, c.Name));
                pendingName.clear();
            } else {
                ++a; // ROWGUIDCOL, SPARSE and the like
            }
        }
        table->Columns.push_back(c);
    }
    // A table body holding only constraints and no columns is rejected.
    if (table->Columns.empty())
        throw SyntaxErrorNear(")");
    DescribeComputedColumns(*table);
    {
        std::unique_lock lock(Current->Mutex);
        table->ObjectId = Current->NewObjectId();
        // A clustered constraint takes index id 1, and the others take 2, 3 and so on in the order
        // written.
        int nextIndexId = 2;
        bool haveClustered = false;
        for (auto& [given, ix] : constraints) {
            for (const auto& col : ix.Columns) {
                // Columns named in a primary key become NOT NULL even if they were declared NULL.
                for (auto& c : table->Columns)
                    if (EqualsNoCase(c.Name, col.Name) && ix.PrimaryKey)
                        c.Nullable = false;
            }
            ix.Unique = true;
            ix.UniqueConstraint = !ix.PrimaryKey;
            // Each constraint takes its own object id, and a constraint without a given name gets
            // a system name built from that id.
            ix.ConstraintObjectId = Current->NewObjectId();
            ix.Name = given.empty() ? SystemConstraintName(ix.PrimaryKey ? "PK" : "UQ", table->Name, "",
                                                           ix.ConstraintObjectId)
                                    : given;
            // Only the first clustered constraint keeps its clustering, and later ones become
            // nonclustered without an error: PRIMARY KEY CLUSTERED followed by UNIQUE CLUSTERED
            // gives the ids 1 and 2.
            if (ix.Clustered && haveClustered)
                ix.Clustered = false;
            haveClustered = haveClustered || ix.Clustered;
            ix.IndexId = ix.Clustered ? 1 : nextIndexId++;
            table->Indexes.push_back(ix);
        }
        for (auto& clause : foreignKeys)
            table->ForeignKeys.push_back(ResolveForeignKey(*table, std::move(clause)));
        for (auto& c : table->Columns)
            if (c.Default) {
                c.DefaultObjectId = Current->NewObjectId();
                if (c.DefaultName.empty())
                    c.DefaultName = SystemConstraintName("DF", table->Name, c.Name, c.DefaultObjectId);
            }
        for (auto& check : checks)
            AddCheck(*table, std::move(check));
    }
    // Storage is built outside the lock, and the table joins Current->Tables only after
    // CreateStorage returns, so a failure there leaves it out of the catalog.
    CreateStorage(*table, schema.Name);
    std::unique_lock lock(Current->Mutex);
    Current->Tables.push_back(table);
    Current->Changed();
}

// name AS expression [PERSISTED] [NOT NULL] [other column options]; the expression runs to the first
// of them at its own level.
void Session::ParseComputedColumn(const Toks& s, size_t& a, size_t b, ColumnDef& c,
                                  std::vector<CheckDef>& checks) const {
    // The expression starts after AS and ends at PERSISTED or at a depth-zero token that ends a
    // column part. NULL, and NOT directly after IS, do not end it, so "AS (CASE WHEN x IS NOT NULL
    // THEN 1 END) PERSISTED" keeps its IS NOT NULL.
    size_t e = ++a;
    for (int depth = 0; e < b; ++e) {
        if (s[e].IsOp("("))
            ++depth;
        else if (s[e].IsOp(")"))
            --depth;
        else if (depth == 0 && (s[e].Is("persisted") || (EndsColumnPart(s[e]) && !s[e].Is("null") &&
                                                         !(s[e].Is("not") && s[e - 1].Is("is")))))
            break;
    }
    // An empty expression, as in "c AS PERSISTED", is a syntax error near AS.
    if (e == a)
        throw SyntaxErrorNear(s[a - 1].Text);
    c.Computed = JoinTokens(s, a, e);
    std::string pendingName;
    // After the expression only PERSISTED, NOT NULL, CONSTRAINT name and CHECK are taken; any
    // other option is a syntax error.
    for (a = e; a < b;) {
        if (s[a].Is("persisted")) {
            c.Persisted = true;
            ++a;
        } else if (s[a].Is("not") && a + 1 < b && s[a + 1].Is("null")) {
            c.Nullable = false;
            a += 2;
        } else if (s[a].Is("constraint") && a + 1 < b) {
            pendingName = s[a + 1].Value;
            a += 2;
        } else if (s[a].Is("check")) {
            checks.push_back(ParseCheck(s, a, b, pendingName, c.Name));
            pendingName.clear();
        } else {
            throw SyntaxErrorNear(s[a].Text);
        }
    }
}

// CHECK [NOT FOR REPLICATION] (expression) at s[a]; a moves past it.
CheckDef Session::ParseCheck(const Toks& s, size_t& a, size_t b, const std::string& name,
                             const std::string& column) const {
    ++a;
    if (a + 2 < b && s[a].Is("not") && s[a + 1].Is("for") && s[a + 2].Is("replication"))
        a += 3;
    if (a >= b || !s[a].IsOp("("))
        throw SyntaxErrorNear(a < b ? s[a].Text : s[a - 1].Text);
    const size_t close = MatchingParen(s, a, b);
    CheckDef check;
    check.Name = name;
    check.Column = column;
    // The definition keeps only the tokens inside the parentheses, without the parentheses
    // themselves.
    check.Definition = JoinTokens(s, a + 1, close);
    a = close + 1;
    return check;
}

// Computed columns may name columns declared after them: they are described once all are known.
void Session::DescribeComputedColumns(TableDef& table) const {
    // Every definition is rewritten against the full table first, so ComputedColumnType in the
    // second pass always works on rewritten text.
    for (auto& c : table.Columns)
        if (c.Computed) {
            const Toks t = Lex(*c.Computed);
            c.Computed = DefinitionText(t, 0, t.size(), table);
        }
    for (auto& c : table.Columns)
        if (c.Computed)
            c.Type = ComputedColumnType(*c.Computed, table, *this);
}

// Names the constraint and keeps its definition as the catalog shows it. The caller holds the
// database's lock.
void Session::AddCheck(TableDef& table, CheckDef check) {
    const Toks t = Lex(check.Definition);
    check.Definition = DefinitionText(t, 0, t.size(), table);
    check.ObjectId = Current->NewObjectId();
    // SystemNamed is set before the name is filled in, because afterwards the name is never empty.
    check.SystemNamed = check.Name.empty();
    if (check.SystemNamed)
        check.Name = SystemConstraintName("CK", table.Name, check.Column, check.ObjectId);
    table.Checks.push_back(std::move(check));
}

void Session::CreateStorage(TableDef& table, const std::string& schema) {
    Refresh(false);
    std::string columns;
    const ColumnDef* identity = nullptr;
    for (const auto& c : table.Columns) {
        std::string def = QuoteSqliteName(c.Name) + " " + StorageType(c.Type);
        if (IsCharStorage(c.Type))
            def += " COLLATE NOCASE";
        if (c.Computed) {
            Toks t = Lex(*c.Computed);
            def += fmt::format(" GENERATED ALWAYS AS ({}) {}", Translate(t, *this).Sql,
                               c.Persisted ? "STORED" : "VIRTUAL");
        }
        // Identity and timestamp columns get no NOT NULL in SQLite even though their ColumnDef is
        // not nullable: the insert leaves them NULL and the AFTER INSERT trigger fills them.
        if (!c.Nullable && !c.Identity && c.Type.Id != TypeId::Timestamp)
            def += " NOT NULL";
        if (c.Default) {
            Toks t = Lex(*c.Default);
            def += " DEFAULT (" + Translate(t, *this).Sql + ")";
        }
        if (c.Identity)
            identity = &c;
        columns += (columns.empty() ? "" : ", ") + def;
    }
    std::string qualified = QuoteSqliteName(schema) + "." + QuoteSqliteName(table.Name);
    std::string local = QuoteSqliteName(table.Name);
    Exec(fmt::format("CREATE TABLE {} ({})", qualified, columns));
    for (const auto& ix : table.Indexes)
        AddIndexStorage(table, ix, schema);
    // Identity and timestamp values are filled in right after the row is inserted.
    std::string body;
    // The identity index serves the max or min lookup the trigger runs on every insert.
    if (identity) {
        std::string col = QuoteSqliteName(identity->Name);
        Exec(fmt::format("CREATE INDEX {}.\"zt_identity_{}\" ON {} ({})", QuoteSqliteName(schema),
                         table.ObjectId, local, col));
        // The new value is the table's max plus the increment (min for a negative increment). The
        // new row's own NULL is ignored by max and min, and coalesce gives the seed when no other
        // value exists. With seed 1 and increment 1 the rows get 1, 2, 3; with seed 100 and
        // increment -5 they get 100, 95. An explicit value is kept, since the trigger only fills
        // NULL.
        body += fmt::format(
            "UPDATE {0} SET {1} = (SELECT coalesce({2}({1}) + ({3}), {4}) FROM {0}) WHERE rowid = "
            "NEW.rowid AND NEW.{1} IS NULL;",
            local, col, identity->Increment < 0 ? "min" : "max", identity->Increment, identity->Seed);
    }
    // A timestamp (rowversion) column takes the database's next rowversion on every insert and
    // every update of the row's other columns, as on SQL Server.
    std::string stamp, others;
    // Timestamp and computed columns stay out of the UPDATE OF list, so the trigger's own stamp
    // update, which sets only the timestamp column, does not match it.
    for (const auto& c : table.Columns) {
        if (c.Type.Id == TypeId::Timestamp)
            stamp += fmt::format("UPDATE {0} SET {1} = zt_next_rowversion() WHERE rowid = NEW.rowid;", local,
                                 QuoteSqliteName(c.Name));
        else if (!c.Computed)
            others += (others.empty() ? "" : ", ") + QuoteSqliteName(c.Name);
    }
    body += stamp;
    if (!body.empty())
        Exec(fmt::format("CREATE TRIGGER {}.\"zt_insert_{}\" AFTER INSERT ON {} BEGIN {} END",
                         QuoteSqliteName(schema), table.ObjectId, local, body));
    // The update trigger exists only when there is a timestamp to stamp and at least one other
    // column to watch.
    if (!stamp.empty() && !others.empty())
        Exec(fmt::format("CREATE TRIGGER {}.\"zt_update_{}\" AFTER UPDATE OF {} ON {} BEGIN {} END",
                         QuoteSqliteName(schema), table.ObjectId, others, local, stamp));
}

void Session::AddIndexStorage(const TableDef& table, const IndexDef& ix, const std::string& schema) {
    // A generator-backed table gets no SQLite indexes.
    if (table.Generator)
        return;
    std::string columns;
    for (const auto& c : ix.Columns) {
        // INCLUDE columns are kept only in the catalog and are left out of the SQLite index.
        if (c.Included)
            continue;
        if (!table.FindColumn(c.Name))
            throw SqlError(
                {1911, 1, 16,
                 fmt::format("Column name '{}' does not exist in the target table or view.", c.Name)});
        columns += (columns.empty() ? "" : ", ") + QuoteSqliteName(c.Name) + (c.Descending ? " DESC" : "");
    }
    // The SQLite name is built from the object id and the index id, so two tables whose indexes
    // share a T-SQL name do not collide.
    Exec(fmt::format("CREATE {}INDEX {}.\"zt_index_{}_{}\" ON {} ({})", ix.Unique ? "UNIQUE " : "",
                     QuoteSqliteName(schema), table.ObjectId, ix.IndexId, QuoteSqliteName(table.Name),
                     columns));
}

void Session::CreateIndex(const Toks& s, size_t i) {
    IndexDef ix;
    if (s[i].Is("unique")) {
        ix.Unique = true;
        ++i;
    }
    ix.Clustered = ClusteredOption(s, i, s.size()).value_or(false);
    ++i; // INDEX
    if (i >= s.size() || !s[i].IsName())
        throw SyntaxErrorNear(s.back().Text);
    ix.Name = s[i++].Value;
    if (i >= s.size() || !s[i].Is("on"))
        throw SyntaxErrorNear(i < s.size() ? s[i].Text : ix.Name);
    ++i;
    ObjectName name = ParseObjectName(s, i);
    auto table = TableOrThrow(name);
    ix.Columns = IndexColumns(s, i, s.size());
    if (i < s.size() && s[i].Is("include")) {
        ++i;
        // INCLUDE columns are appended after the key columns and marked as Included.
        for (auto c : IndexColumns(s, i, s.size())) {
            c.Included = true;
            ix.Columns.push_back(c);
        }
    }
    for (const auto& c : ix.Columns)
        if (!table->FindColumn(c.Name))
            throw SqlError(
                {1911, 1, 16,
                 fmt::format("Column name '{}' does not exist in the target table or view.", c.Name)});
    {
        std::unique_lock lock(Current->Mutex);
        for (const auto& other : table->Indexes) {
            if (EqualsNoCase(other.Name, ix.Name))
                throw SqlError(
                    {1913, 1, 16,
                     fmt::format("The operation failed because an index or statistics with name '{}' "
                                 "already exists on table '{}.{}'.",
                                 ix.Name, name.Schema, table->Name)});
            if (ix.Clustered && other.Clustered)
                throw SqlError(
                    {1902, 3, 16,
                     fmt::format("Cannot create more than one clustered index on table '{}.{}'. Drop the "
                                 "existing clustered index '{}' before creating another.",
                                 name.Schema, table->Name, other.Name)});
        }
        // A new nonclustered index takes one past the highest id on the table, and at least 2:
        // existing ids 1, 2 and 5 give 6. A clustered index takes 1.
        int next = 2;
        for (const auto& other : table->Indexes)
            next = std::max(next, other.IndexId + 1);
        ix.IndexId = ix.Clustered ? 1 : next;
    }
    AddIndexStorage(*table, ix, SchemaOrThrow(name.Schema).Name);
    std::unique_lock lock(Current->Mutex);
    table->Indexes.push_back(ix);
    Current->Changed();
}

// The statement as the client wrote it (comments, line ends and all), as SQL Server keeps a view's
// text; re-joined tokens when the statement did not come from the batch being run.
std::string Session::StatementText(const Toks& s, size_t nameStart) const {
    // Takes the client's text from the first token's position to the end of the last token, but
    // only when the first token's text is found at that position in BatchText.
    size_t begin = s.front().Pos, end = s.back().Pos + s.back().Text.size();
    if (end <= BatchText.size() && BatchText.substr(begin, s.front().Text.size()) == s.front().Text)
        return std::string(BatchText.substr(begin, end - begin));
    return "CREATE VIEW " + JoinTokens(s, nameStart, s.size());
}

void Session::CreateView(const Toks& s, size_t i) {
    size_t nameStart = i;
    ObjectName name = ParseObjectName(s, i);
    const SchemaDef schema = SchemaOrThrow(name.Schema);
    std::vector<std::string> names;
    // Only name tokens are kept from the column list, so the commas drop out.
    if (i < s.size() && s[i].IsOp("(")) {
        size_t close = MatchingParen(s, i, s.size());
        for (size_t k = i + 1; k < close; ++k)
            if (s[k].IsName())
                names.push_back(s[k].Value);
        i = close + 1;
    }
    if (i >= s.size() || !s[i].Is("as"))
        throw SyntaxErrorNear(i < s.size() ? s[i].Text : name.Name);
    Translation body = Translate(s, i + 1, s.size(), *this);
    Refresh(body.UsesCatalog);
    std::string columnList;
    for (const auto& n : names)
        columnList += (columnList.empty() ? "(" : ", ") + QuoteSqliteName(n);
    if (!columnList.empty())
        columnList += ")";
    std::string qualified = QuoteSqliteName(schema.Name) + "." + QuoteSqliteName(name.Name);
    Exec(fmt::format("CREATE VIEW {}{} AS {}", qualified, columnList, body.Sql));
    auto view = std::make_shared<TableDef>();
    view->Name = name.Name;
    view->SchemaId = schema.SchemaId;
    view->IsView = true;
    view->CreateDate = NowText();
    view->ViewDefinition = StatementText(s, nameStart);
    // The first row tells the types of computed columns that nothing else names.
    sqlite3_stmt* stmt = Prepare("SELECT * FROM " + qualified);
    // Describe is told whether a first row exists; a view with no rows is still described.
    bool haveRow = sqlite3_step(stmt) == SQLITE_ROW;
    auto columns = Describe(stmt, body, haveRow);
    sqlite3_finalize(stmt);
    for (const auto& c : columns) {
        ColumnDef def;
        def.Name = c.Name;
        def.Type = c.Type;
        def.Nullable = c.Nullable;
        view->Columns.push_back(def);
    }
    std::unique_lock lock(Current->Mutex);
    view->ObjectId = Current->NewObjectId();
    Current->Tables.push_back(view);
    Current->Changed();
}

void Session::CreateSchema(const Toks& s, size_t i) {
    if (i >= s.size() || !s[i].IsName())
        throw SyntaxErrorNear(s.back().Text);
    std::string name = s[i].Value;
    std::unique_lock lock(Current->Mutex);
    if (Current->FindSchema(name))
        throw SqlError(
            {2714, 6, 16, fmt::format("There is already an object named '{}' in the database.", name)});
    // New schema ids count from 5 and look only at ids below 16384: ids 1, 4, 5 and 16384 give 6.
    // The new schema is inserted before the first schema with an id of 16384 or more, which keeps
    // that ordering.
    int id = 4;
    for (const auto& schema : Current->Schemas)
        if (schema.SchemaId < 16384)
            id = std::max(id, schema.SchemaId);
    SchemaDef schema{id + 1, name, true};
    auto at = std::find_if(Current->Schemas.begin(), Current->Schemas.end(),
                           [](const SchemaDef& d) { return d.SchemaId >= 16384; });
    Current->Schemas.insert(at, schema);
    Current->Changed();
}

void Session::CreateDatabase(const Toks& s, size_t i) {
    if (i >= s.size() || !s[i].IsName())
        throw SyntaxErrorNear(s.back().Text);
    if (ServerRef.FindDatabase(s[i].Value))
        throw SqlError(
            {1801, 3, 16,
             fmt::format("Database '{}' already exists. Choose a different database name.", s[i].Value)});
    ServerRef.CreateDatabase(s[i].Value);
}

// CREATE LOGIN name WITH PASSWORD = 'secret' [, DEFAULT_DATABASE = db] [, other options]
void Session::CreateLogin(const Toks& s, size_t i) {
    if (i >= s.size() || !s[i].IsName())
        throw SyntaxErrorNear(s.back().Text);
    LoginDef login{s[i].Value, "", "master"};
    // Scans every "name = value" triple after the login name, and ignores options other than
    // PASSWORD and DEFAULT_DATABASE. Without DEFAULT_DATABASE the login defaults to master.
    for (size_t k = i + 1; k + 2 < s.size(); ++k) {
        if (!s[k + 1].IsOp("="))
            continue;
        if (s[k].Is("password"))
            login.Password = s[k + 2].Value;
        else if (s[k].Is("default_database"))
            login.DefaultDatabase = s[k + 2].Value;
    }
    ServerRef.AddLogin(login);
}

} // namespace zandolin::tds
