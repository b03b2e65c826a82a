// FOREIGN KEY and REFERENCES clauses of CREATE TABLE and ALTER TABLE: parsed, checked against both
// tables with SQL Server's errors, and kept in the catalog. Rows are not checked against them (as
// if every key were created WITH NOCHECK), so a fixture may hold rows whose parent is missing.
#include "DdlParsing.h"
#include "Session.h"

#include <algorithm>
#include <fmt/format.h>
#include <functional>

namespace zandolin::tds {

using namespace ddl;

namespace {

// Lowercases each name and sorts the copy, so two column lists compare equal whatever their case
// or order: {"B", "a"} and {"A", "b"} both become {"a", "b"}.
std::vector<std::string> LowerSorted(std::vector<std::string> names) {
    for (auto& name : names)
        name = LowerAscii(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The unique index (primary key, unique constraint or index) on exactly these columns, in any order.
int CandidateKeyIndex(const TableDef& table, const std::vector<std::string>& columns) {
    // Only key columns count, since INCLUDE columns are dropped before comparing, and only indexes
    // flagged Unique can match. The first match in the table's index order wins; 0 means none
    // matched, which ResolveForeignKey turns into error 1776.
    const auto wanted = LowerSorted(columns);
    for (const auto& ix : table.Indexes) {
        std::vector<std::string> keyColumns;
        for (const auto& c : ix.Columns)
            if (!c.Included)
                keyColumns.push_back(c.Name);
        if (ix.Unique && LowerSorted(keyColumns) == wanted)
            return ix.IndexId;
    }
    return 0;
}

// Collects the columns of every index flagged PrimaryKey, in the index's column order; an empty
// result makes ResolveForeignKey throw 1773.
std::vector<std::string> PrimaryKeyColumns(const TableDef& table) {
    std::vector<std::string> columns;
    for (const auto& ix : table.Indexes)
        if (ix.PrimaryKey)
            for (const auto& c : ix.Columns)
                columns.push_back(c.Name);
    return columns;
}

// The columns as the table declares them; `invalid` names the first one it does not have.
std::vector<std::string> DeclaredColumns(const TableDef& table, const std::vector<std::string>& names,
                                         const std::function<SqlError(const std::string&)>& invalid) {
    // Each name is replaced by the spelling the table declares, found through FindColumn; names
    // are checked in order and the first missing one throws, so later names are never checked.
    std::vector<std::string> declared;
    for (const auto& name : names) {
        const ColumnDef* column = table.FindColumn(name);
        if (!column)
            throw invalid(name);
        declared.push_back(column->Name);
    }
    return declared;
}

} // namespace

// Reads [FOREIGN KEY] (cols) REFERENCES name [(cols)] [ON DELETE|UPDATE action]... [NOT FOR
// REPLICATION] and leaves i just past it; the caller decides whether tokens may follow. A
// non-empty column is the column-constraint form, where the key is that one column and no list is
// read. GivenName is left empty for the caller to fill.
Session::ForeignKeyClause Session::ParseForeignKey(const Toks& s, size_t& i, size_t end,
                                                   const std::string& column) const {
    ForeignKeyClause clause;
    if (i < end && s[i].Is("foreign")) {
        // FOREIGN without KEY is a syntax error naming the token after FOREIGN, or FOREIGN itself
        // when the clause ends there.
        if (i + 1 >= end || !s[i + 1].Is("key"))
            throw SyntaxErrorNear(i + 1 < end ? s[i + 1].Text : s[i].Text);
        i += 2;
    }
    clause.Key.Columns = column.empty() ? NameList(s, i, end) : std::vector<std::string>{column};
    if (i >= end || !s[i].Is("references"))
        throw SyntaxErrorNear(i < end ? s[i].Text : s.back().Text);
    ++i;
    clause.Referenced = ParseObjectName(s, i);
    // An omitted referenced list stays empty here; ResolveForeignKey fills it from the referenced
    // table's primary key.
    if (i < end && s[i].IsOp("("))
        clause.Key.ReferencedColumns = NameList(s, i, end);
    // The two actions may come in either order; if one is written twice the later one replaces the
    // earlier.
    while (i + 1 < end && s[i].Is("on") && (s[i + 1].Is("delete") || s[i + 1].Is("update"))) {
        const bool onDelete = s[i + 1].Is("delete");
        i += 2;
        (onDelete ? clause.Key.OnDelete : clause.Key.OnUpdate) = ReferentialActionAt(s, i, end);
    }
    // NOT FOR REPLICATION is consumed but not recorded in the key.
    if (i + 2 < end && s[i].Is("not") && s[i + 1].Is("for") && s[i + 2].Is("replication"))
        i += 3;
    return clause;
}

// Returns the caller's own table when the name matches it (same schema id, name compared
// case-insensitively), so self-references resolve. A missing schema, a missing table or a view
// gives error 1767, naming the table without its schema when the schema is dbo.
const TableDef& Session::ReferencedTable(const TableDef& table, const ObjectName& name,
                                         const std::string& keyName) const {
    const SchemaDef* schema = Current->FindSchema(name.Schema);
    // CREATE TABLE's own table is not in the catalog yet.
    if (schema && schema->SchemaId == table.SchemaId && EqualsNoCase(name.Name, table.Name))
        return table;
    auto found = schema ? Current->FindTable(schema->SchemaId, name.Name) : nullptr;
    if (!found || found->IsView)
        throw SqlError({1767, 0, 16,
                        fmt::format("Foreign key '{}' references invalid table '{}'.", keyName,
                                    name.Schema == "dbo" ? name.Name : name.Schema + "." + name.Name)});
    return *found;
}

// The checks run in a fixed order, which decides the error reported when several apply: referenced
// table (1767), referencing columns (1769), implicit primary key (1773), referenced columns
// (1770), column counts (8139), matching candidate key (1776), self-cascade (1785). The object id
// is taken first because a system-generated name includes it.
ForeignKeyDef Session::ResolveForeignKey(const TableDef& table, ForeignKeyClause clause) {
    ForeignKeyDef key = std::move(clause.Key);
    key.ObjectId = Current->NewObjectId();
    key.SystemNamed = clause.GivenName.empty();
    key.Name = key.SystemNamed ? SystemConstraintName("FK", table.Name, clause.Referenced.Name, key.ObjectId)
                               : clause.GivenName;
    const TableDef& referenced = ReferencedTable(table, clause.Referenced, key.Name);
    key.ReferencedTableId = referenced.ObjectId;
    key.Columns = DeclaredColumns(table, key.Columns, [&](const std::string& column) {
        return SqlError({1769, 1, 16,
                         fmt::format("Foreign key '{}' references invalid column '{}' in referencing table "
                                     "'{}'.",
                                     key.Name, column, table.Name)});
    });
    if (key.ReferencedColumns.empty()) {
        // REFERENCES p with no list, where p's primary key is (id), makes the referenced list
        // {"id"}, which then goes through the same checks as an explicit list.
        key.ReferencedColumns = PrimaryKeyColumns(referenced);
        if (key.ReferencedColumns.empty())
            throw SqlError({1773, 0, 16,
                            fmt::format("Foreign key '{}' has implicit reference to object '{}' which does "
                                        "not have a primary key defined on it.",
                                        key.Name, referenced.Name)});
    }
    key.ReferencedColumns =
        DeclaredColumns(referenced, key.ReferencedColumns, [&](const std::string& column) {
            return SqlError(
                {1770, 0, 16,
                 fmt::format("Foreign key '{}' references invalid column '{}' in referenced table "
                             "'{}'.",
                             key.Name, column, referenced.Name)});
        });
    // FOREIGN KEY (a, b) REFERENCES p (id) gives 2 against 1 and fails here.
    if (key.Columns.size() != key.ReferencedColumns.size())
        throw SqlError({8139, 0, 16,
                        fmt::format("Number of referencing columns in foreign key differs from number of "
                                    "referenced columns, table '{}'.",
                                    table.Name)});
    // Column order does not matter: REFERENCES p (b, a) matches a unique index on (a, b).
    key.KeyIndexId = CandidateKeyIndex(referenced, key.ReferencedColumns);
    if (!key.KeyIndexId)
        throw SqlError(
            {1776, 0, 16,
             fmt::format("There are no primary or candidate keys in the referenced table '{}' that "
                         "match the referencing column list in the foreign key '{}'.",
                         referenced.Name, key.Name)});
    // A key that changes its own table's rows could cascade in a cycle, which SQL Server refuses.
    const bool acts =
        key.OnDelete != ReferentialAction::NoAction || key.OnUpdate != ReferentialAction::NoAction;
    // The test compares object identity, so it catches the case where ReferencedTable handed back
    // the given table; a self-reference whose actions are both NO ACTION passes.
    if (&referenced == &table && acts)
        throw SqlError(
            {1785, 0, 16,
             fmt::format("Introducing FOREIGN KEY constraint '{}' on table '{}' may cause cycles or "
                         "multiple cascade paths. Specify ON DELETE NO ACTION or ON UPDATE NO "
                         "ACTION, or modify other FOREIGN KEY constraints.",
                         key.Name, table.Name)});
    return key;
}

// ALTER TABLE t ADD [CONSTRAINT name] FOREIGN KEY ... at s[i].
void Session::AddForeignKey(const Toks& s, size_t i, const ObjectName& name, const std::string& given) {
    // The clause must run to the end of the statement, and any leftover token is a syntax error;
    // all parsing happens before the catalog lock is taken.
    auto table = TableOrThrow(name);
    ForeignKeyClause clause = ParseForeignKey(s, i, s.size(), "");
    if (i < s.size())
        throw SyntaxErrorNear(s[i].Text);
    clause.GivenName = given;
    // The exclusive lock covers resolution as well as the append, since ResolveForeignKey reads
    // the catalog and takes a new object id; Changed is called only after the key is stored, and
    // not at all when resolution throws.
    std::unique_lock lock(Current->Mutex);
    table->ForeignKeys.push_back(ResolveForeignKey(*table, std::move(clause)));
    Current->Changed();
}

} // namespace zandolin::tds
