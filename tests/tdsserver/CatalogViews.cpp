/*
 * Rebuilds SQLite temporary tables that mirror SQL Server catalog views (sys.* and
 * INFORMATION_SCHEMA.*) from the in-memory model of one database and the server's database list.
 * Views() parses each view's column spec once with Columns; Builder then walks the current
 * Database under a shared lock and collects rows in a map keyed by temp-table name.
 * MaterializeCatalog drops, recreates and fills every view's table inside one savepoint. Each row
 * a Builder method produces is positional and must list its values in the same order and number as
 * that view's column spec. CatalogTableFor and FindCatalogView map a requested name onto those
 * temp-table names.
 */
#include "CatalogViews.h"

#include "Bytes.h"
#include "Lexer.h"
#include "TypeCodec.h"

#include <algorithm>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <stdexcept>

namespace zandolin::tds {

namespace {

// Columns written as "name type [null]"; every column without "null" is NOT NULL.
std::vector<CatalogColumn> Columns(std::string_view spec) {
    // Each comma-separated segment is lexed on its own as name, type, an optional parenthesised
    // argument list, then an optional "null". For "type char(2)" the tokens are type, char, "(",
    // 2, ")"; the loop collects args {"2"} and leaves i at 5, past the end, so the column is NOT
    // NULL.
    std::vector<CatalogColumn> out;
    size_t start = 0;
    while (start < spec.size()) {
        // Segments are cut at every comma, so a type with two arguments such as decimal(p,s)
        // cannot appear in a spec; each type takes at most one argument.
        size_t end = spec.find(',', start);
        if (end == std::string_view::npos)
            end = spec.size();
        // An empty segment, for example from a trailing comma, has no tokens, and t.at(0) throws
        // std::out_of_range.
        Toks t = Lex(spec.substr(start, end - start));
        CatalogColumn c;
        c.Name = t.at(0).Value;
        std::vector<std::string> args;
        size_t i = 2;
        if (i < t.size() && t[i].IsOp("(")) {
            for (++i; i < t.size() && !t[i].IsOp(")"); ++i)
                if (!t[i].IsOp(","))
                    args.push_back(t[i].Text);
            // Steps past the closing ")" so that i points at the token that may be "null".
            ++i;
        }
        // The type must be one MakeSqlType accepts; because Views() builds its static on first
        // use, a bad spec surfaces as a logic_error on the first catalog lookup or build.
        auto type = MakeSqlType(t.at(1).Text, args);
        if (!type)
            throw std::logic_error("bad catalog type " + t.at(1).Text);
        c.Type = *type;
        c.Nullable = i < t.size() && t[i].Is("null");
        out.push_back(c);
        // When end was set to spec.size(), start moves past the end and the loop stops.
        start = end + 1;
    }
    return out;
}

// The beginning every object view shares (sys.objects and its subsets).
constexpr std::string_view ObjectColumns =
    "name sysname, object_id int, principal_id int null, schema_id int, parent_object_id int, type char(2), "
    "type_desc nvarchar(60), create_date datetime, modify_date datetime, is_ms_shipped bit, is_published "
    "bit, "
    "is_schema_published bit";

// Shared by sys_columns, sys_computed_columns and sys_identity_columns; ColumnValues produces its
// 25 values, and the two derived views append their extra columns after them.
constexpr std::string_view ColumnColumns =
    "object_id int, name sysname null, column_id int, system_type_id tinyint, user_type_id int, max_length "
    "smallint, precision tinyint, scale tinyint, collation_name sysname null, is_nullable bit, "
    "is_ansi_padded "
    "bit, is_rowguidcol bit, is_identity bit, is_computed bit, is_filestream bit, is_replicated bit, "
    "is_non_sql_subscribed bit, is_merge_published bit, is_dts_replicated bit, is_xml_document bit, "
    "xml_collection_id int, default_object_id int, rule_object_id int, is_sparse bit, is_column_set bit";

// The view list is a function-local static, built once on first call with thread-safe
// initialization; its order is the order MaterializeCatalog creates the temp tables in, and the
// first field of each entry is the temp-table name that Builder's Out map must use as its key.
const std::vector<CatalogView>& Views() {
    // Each derived view (sys_tables, sys_views, sys_check_constraints and so on) starts with the
    // 12 shared object columns, so its rows start with ObjectValues and then append the
    // view-specific values.
    static const std::vector<CatalogView> views = [] {
        std::string objects(ObjectColumns), columns(ColumnColumns);
        return std::vector<CatalogView>{
            {"sys_schemas", Columns("name sysname, schema_id int, principal_id int null")},
            {"sys_objects", Columns(objects)},
            {"sys_tables",
             Columns(objects + ", max_column_id_used int, uses_ansi_nulls bit, is_replicated bit, "
                               "is_memory_optimized bit, temporal_type tinyint")},
            {"sys_views", Columns(objects + ", has_opaque_metadata bit, with_check_option bit")},
            {"sys_sql_modules",
             Columns("object_id int, definition nvarchar(max) null, uses_ansi_nulls bit, "
                     "uses_quoted_identifier bit, is_schema_bound bit, uses_database_collation bit, "
                     "is_recompiled bit, null_on_null_input bit, execute_as_principal_id int null, "
                     "uses_native_compilation bit")},
            {"sys_columns", Columns(columns)},
            {"sys_computed_columns", Columns(columns + ", definition nvarchar(max) null, "
                                                       "uses_database_collation bit, is_persisted bit")},
            {"sys_check_constraints",
             Columns(objects + ", is_disabled bit, is_not_for_replication bit, is_not_trusted bit, "
                               "parent_column_id int, definition nvarchar(max) null, uses_database_collation "
                               "bit, is_system_named bit")},
            {"sys_identity_columns", Columns(columns + ", seed_value sql_variant null, increment_value "
                                                       "sql_variant null, last_value sql_variant null, "
                                                       "is_not_for_replication bit null")},
            {"sys_types",
             Columns(
                 "name sysname, system_type_id tinyint, user_type_id int, schema_id int, principal_id int "
                 "null, max_length smallint, precision tinyint, scale tinyint, collation_name sysname null, "
                 "is_nullable bit null, is_user_defined bit, is_assembly_type bit, default_object_id int, "
                 "rule_object_id int, is_table_type bit")},
            {"sys_indexes",
             Columns(
                 "object_id int, name sysname null, index_id int, type tinyint, type_desc nvarchar(60) null, "
                 "is_unique bit null, data_space_id int null, ignore_dup_key bit null, is_primary_key bit "
                 "null, is_unique_constraint bit null, fill_factor tinyint, is_padded bit null, is_disabled "
                 "bit null, is_hypothetical bit null, allow_row_locks bit null, allow_page_locks bit null, "
                 "has_filter bit null, filter_definition nvarchar(max) null")},
            {"sys_index_columns",
             Columns("object_id int, index_id int, index_column_id int, column_id int, key_ordinal tinyint, "
                     "partition_ordinal tinyint, is_descending_key bit null, is_included_column bit null")},
            {"sys_default_constraints",
             Columns(objects + ", parent_column_id int, definition nvarchar(max) null, is_system_named bit")},
            {"sys_key_constraints", Columns(objects + ", unique_index_id int null, is_system_named bit")},
            {"sys_foreign_keys",
             Columns(objects + ", referenced_object_id int null, key_index_id int null, is_disabled bit, "
                               "is_not_for_replication bit, is_not_trusted bit, delete_referential_action "
                               "tinyint null, delete_referential_action_desc nvarchar(60) null, "
                               "update_referential_action tinyint null, update_referential_action_desc "
                               "nvarchar(60) null, is_system_named bit")},
            {"sys_foreign_key_columns",
             Columns("constraint_object_id int, constraint_column_id int, parent_object_id int, "
                     "parent_column_id int, referenced_object_id int, referenced_column_id int")},
            {"sys_databases",
             Columns("name sysname, database_id int, source_database_id int null, create_date "
                     "datetime, compatibility_level tinyint, collation_name sysname null, state "
                     "tinyint null, state_desc nvarchar(60) null")},
            {"master_sysdatabases",
             Columns(
                 "name sysname null, dbid smallint null, sid varbinary(85) null, mode smallint null, status "
                 "int null, status2 int null, crdate datetime, reserved datetime, category int null, "
                 "cmptlevel tinyint, filename nvarchar(260) null, version smallint null")},
            // The answer of sp_datatype_info, which ODBC drivers ask at connect time.
            {"sys_datatype_info",
             Columns("TYPE_NAME sysname, DATA_TYPE smallint, PRECISION int null, LITERAL_PREFIX varchar(32) "
                     "null, "
                     "LITERAL_SUFFIX varchar(32) null, CREATE_PARAMS varchar(32) null, NULLABLE smallint, "
                     "CASE_SENSITIVE smallint, SEARCHABLE smallint, UNSIGNED_ATTRIBUTE smallint null, MONEY "
                     "smallint, AUTO_INCREMENT smallint null, LOCAL_TYPE_NAME sysname null, MINIMUM_SCALE "
                     "smallint null, MAXIMUM_SCALE smallint null, SQL_DATA_TYPE smallint, SQL_DATETIME_SUB "
                     "smallint null, NUM_PREC_RADIX int null, INTERVAL_PRECISION smallint null, USERTYPE "
                     "smallint null")},
            {"INFORMATION_SCHEMA_SCHEMATA",
             Columns("CATALOG_NAME sysname null, SCHEMA_NAME sysname, SCHEMA_OWNER nvarchar(128) null, "
                     "DEFAULT_CHARACTER_SET_CATALOG varchar(6) null, DEFAULT_CHARACTER_SET_SCHEMA varchar(3) "
                     "null, DEFAULT_CHARACTER_SET_NAME sysname null")},
            {"INFORMATION_SCHEMA_TABLES",
             Columns("TABLE_CATALOG nvarchar(128) null, TABLE_SCHEMA nvarchar(128) null, TABLE_NAME sysname, "
                     "TABLE_TYPE varchar(10) null")},
            {"INFORMATION_SCHEMA_VIEWS",
             Columns("TABLE_CATALOG nvarchar(128) null, TABLE_SCHEMA nvarchar(128) null, TABLE_NAME sysname, "
                     "VIEW_DEFINITION nvarchar(4000) null, CHECK_OPTION varchar(7) null, IS_UPDATABLE "
                     "varchar(2) null")},
            {"INFORMATION_SCHEMA_COLUMNS",
             Columns(
                 "TABLE_CATALOG nvarchar(128) null, TABLE_SCHEMA nvarchar(128) null, TABLE_NAME sysname, "
                 "COLUMN_NAME sysname null, ORDINAL_POSITION int null, COLUMN_DEFAULT nvarchar(4000) null, "
                 "IS_NULLABLE varchar(3) null, DATA_TYPE nvarchar(128) null, CHARACTER_MAXIMUM_LENGTH int "
                 "null, CHARACTER_OCTET_LENGTH int null, NUMERIC_PRECISION tinyint null, "
                 "NUMERIC_PRECISION_RADIX smallint null, NUMERIC_SCALE int null, DATETIME_PRECISION "
                 "smallint null, CHARACTER_SET_CATALOG sysname null, CHARACTER_SET_SCHEMA sysname null, "
                 "CHARACTER_SET_NAME sysname null, COLLATION_CATALOG sysname null, COLLATION_SCHEMA sysname "
                 "null, COLLATION_NAME sysname null, DOMAIN_CATALOG sysname null, DOMAIN_SCHEMA sysname "
                 "null, DOMAIN_NAME sysname null")},
            {"INFORMATION_SCHEMA_TABLE_CONSTRAINTS",
             Columns("CONSTRAINT_CATALOG nvarchar(128) null, CONSTRAINT_SCHEMA nvarchar(128) null, "
                     "CONSTRAINT_NAME sysname, TABLE_CATALOG nvarchar(128) null, TABLE_SCHEMA nvarchar(128) "
                     "null, TABLE_NAME sysname, CONSTRAINT_TYPE varchar(11) null, IS_DEFERRABLE varchar(2), "
                     "INITIALLY_DEFERRED varchar(2)")},
            {"INFORMATION_SCHEMA_CHECK_CONSTRAINTS",
             Columns("CONSTRAINT_CATALOG nvarchar(128) null, CONSTRAINT_SCHEMA nvarchar(128) null, "
                     "CONSTRAINT_NAME sysname, CHECK_CLAUSE nvarchar(4000) null")},
            {"INFORMATION_SCHEMA_REFERENTIAL_CONSTRAINTS",
             Columns("CONSTRAINT_CATALOG nvarchar(128) null, CONSTRAINT_SCHEMA nvarchar(128) null, "
                     "CONSTRAINT_NAME sysname, UNIQUE_CONSTRAINT_CATALOG nvarchar(128) null, "
                     "UNIQUE_CONSTRAINT_SCHEMA nvarchar(128) null, UNIQUE_CONSTRAINT_NAME sysname null, "
                     "MATCH_OPTION varchar(7) null, UPDATE_RULE varchar(11) null, DELETE_RULE varchar(11) "
                     "null")},
            {"INFORMATION_SCHEMA_KEY_COLUMN_USAGE",
             Columns("CONSTRAINT_CATALOG nvarchar(128) null, CONSTRAINT_SCHEMA nvarchar(128) null, "
                     "CONSTRAINT_NAME sysname, TABLE_CATALOG nvarchar(128) null, TABLE_SCHEMA nvarchar(128) "
                     "null, TABLE_NAME sysname, COLUMN_NAME nvarchar(128) null, ORDINAL_POSITION int")},
        };
    }();
    // Parsed specs live for the rest of the program, so FindCatalogView can return pointers into
    // this vector.
    return views;
}

// ---- rows ----

using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// The default Value fills every NULL position in the rows below; BindValue's default branch binds
// any kind other than Integer, Real, Text or Blob as NULL.
Value V() {
    return {};
}
Value V(int64_t i) {
    return Value{Cell::Integer, i};
}
// Without an int overload a literal such as V(0) would be ambiguous between the int64_t and bool
// overloads.
Value V(int i) {
    return V(int64_t(i));
}
// Bit columns are stored as the integers 0 and 1.
Value V(bool b) {
    return V(int64_t(b));
}
Value V(const std::string& s) {
    return Value{Cell::Text, 0, 0, s};
}
// Needed because a string literal would otherwise convert to bool, a standard conversion that
// beats the std::string constructor, and pick V(bool).
Value V(const char* s) {
    return V(std::string(s));
}
// An empty optional becomes NULL and a set one an integer, so T must convert to int64_t.
template <typename T> Value V(const std::optional<T>& o) {
    return o ? V(int64_t(*o)) : V();
}

// Carries what ObjectValues needs for one sys.objects-style row; Parent is 0 for tables and views
// and the owning table's object id for constraints.
struct ObjectRow {
    int ObjectId;
    std::string Name;
    int SchemaId;
    int Parent;
    std::string Type, TypeDesc, Created;
};

// Produces the 12 values of ObjectColumns in order: principal_id is NULL, Created fills both
// create_date and modify_date, and the three trailing flags are 0.
Row ObjectValues(const ObjectRow& o) {
    return {V(o.Name),     V(o.ObjectId), V(),          V(o.SchemaId), V(o.Parent), V(o.Type),
            V(o.TypeDesc), V(o.Created),  V(o.Created), V(0),          V(0),        V(0)};
}

// ColumnsOf overwrites this position with the catalog-formatted name after ColumnValues has filled
// it with the raw name.
constexpr size_t ColumnNameIndex = 1; // of a sys.columns row

// column_id is the 1-based position i + 1, and system_type_id doubles as user_type_id. Character
// types get the fixed collation, other types NULL. Only text, ntext and image are reported as not
// ANSI-padded.
Row ColumnValues(const TableDef& t, size_t i) {
    const ColumnDef& c = t.Columns[i];
    CatalogAttributes a = CatalogAttributesOf(c.Type);
    Value collation = IsCharacterType(c.Type.Id) ? V("SQL_Latin1_General_CP1_CI_AS") : V();
    bool padded = !(c.Type.Id == TypeId::Text || c.Type.Id == TypeId::NText || c.Type.Id == TypeId::Image);
    return {V(t.ObjectId),
            V(c.Name),
            V(int64_t(i) + 1),
            V(a.SystemTypeId),
            V(a.SystemTypeId),
            V(a.MaxLengthBytes),
            V(a.Precision),
            V(a.Scale),
            collation,
            V(c.Nullable),
            V(padded),
            V(0),
            V(c.Identity),
            V(c.Computed.has_value()),
            V(0),
            V(0),
            V(0),
            V(0),
            V(0),
            V(0),
            V(0),
            V(c.DefaultObjectId),
            V(0),
            V(0),
            V(0)};
}

// Out maps temp-table names to rows; a key that matches no TempName is never read. Server and Db
// are references, so a Builder must not outlive the lock MaterializeCatalog holds while Build
// runs.
struct Builder {
    ServerModel& Server;
    Database& Db;
    std::map<std::string, Rows> Out;

    // Lower-cases the name when the server asks for it, then optionally encodes it to code page
    // 1252 and decodes it back to UTF-8, so the name shows only what survives that round trip.
    // Only sys.* names pass through here; INFORMATION_SCHEMA rows use the raw names.
    std::string CatalogName(const std::string& name) const {
        std::string result = Server.LowerCaseCatalogNames ? LowerAscii(name) : name;
        if (Server.CodePageCatalogNames) {
            Bytes bytes;
            PutCp1252(bytes, result);
            result = Cp1252ToUtf8(bytes.data(), bytes.size());
        }
        return result;
    }

    // An unknown schema id yields an empty schema name rather than an error.
    std::string SchemaName(int id) {
        auto* s = Db.FindSchema(id);
        return s ? s->Name : "";
    }

    void Schemas() {
        // References into a std::map stay valid while other keys are inserted, so this one can be
        // held across the loop.
        auto& schemata = Out["INFORMATION_SCHEMA_SCHEMATA"];
        for (const auto& s : Db.Schemas) {
            // Ids below 5 and ids of 16384 or more keep their own id as principal, and every other
            // id gets 1: id 3 gives 3, id 7 gives 1, id 16384 gives 16384.
            int principal = s.SchemaId < 5 ? s.SchemaId : s.SchemaId >= 16384 ? s.SchemaId : 1;
            Out["sys_schemas"].push_back({V(s.Name), V(s.SchemaId), V(principal)});
            // The same two id ranges name the schema itself as owner; any id in between is owned
            // by "dbo".
            std::string owner = s.SchemaId >= 16384 ? s.Name : s.SchemaId < 5 ? s.Name : "dbo";
            schemata.push_back({V(Db.Name), V(s.Name), V(owner), V(), V(), V("iso_1")});
        }
    }

    // Gathers every object of the database into one list: tables and views, the key constraints of
    // indexes that have a constraint object id, named defaults, foreign keys and checks. It then
    // sorts them so that sys_objects comes out in ascending object_id order.
    void Objects() {
        std::vector<ObjectRow> objects;
        for (const auto& t : Db.Tables) {
            objects.push_back({t->ObjectId, CatalogName(t->Name), t->SchemaId, 0, t->IsView ? "V" : "U",
                               t->IsView ? "VIEW" : "USER_TABLE", t->CreateDate});
            // Indexes without a ConstraintObjectId are plain indexes and have no sys.objects
            // entry.
            for (const auto& ix : t->Indexes)
                if (ix.ConstraintObjectId)
                    objects.push_back({ix.ConstraintObjectId, CatalogName(ix.Name), t->SchemaId, t->ObjectId,
                                       ix.PrimaryKey ? "PK" : "UQ",
                                       ix.PrimaryKey ? "PRIMARY_KEY_CONSTRAINT" : "UNIQUE_CONSTRAINT",
                                       t->CreateDate});
            for (const auto& c : t->Columns)
                if (c.DefaultObjectId)
                    objects.push_back({c.DefaultObjectId, CatalogName(c.DefaultName), t->SchemaId,
                                       t->ObjectId, "D", "DEFAULT_CONSTRAINT", t->CreateDate});
            for (const auto& key : t->ForeignKeys)
                objects.push_back(ForeignKeyObject(*t, key));
            for (const auto& check : t->Checks)
                objects.push_back(CheckObject(*t, check));
        }
        // std::sort is not stable, so rows that share an object id come out in unspecified order.
        std::sort(objects.begin(), objects.end(),
                  [](const ObjectRow& a, const ObjectRow& b) { return a.ObjectId < b.ObjectId; });
        for (const auto& o : objects)
            Out["sys_objects"].push_back(ObjectValues(o));
    }

    // Writes one row per table or view into sys_tables or sys_views, a module row for each view,
    // and the INFORMATION_SCHEMA.TABLES and VIEWS rows, all in Db.Tables order.
    void Tables() {
        for (const auto& t : Db.Tables) {
            ObjectRow o{t->ObjectId,           CatalogName(t->Name),
                        t->SchemaId,           0,
                        t->IsView ? "V" : "U", t->IsView ? "VIEW" : "USER_TABLE",
                        t->CreateDate};
            Row row = ObjectValues(o);
            if (t->IsView) {
                // Views add has_opaque_metadata and with_check_option, both 0, bringing the row to
                // 14 values.
                row.insert(row.end(), {V(0), V(0)});
                Out["sys_views"].push_back(row);
                Out["sys_sql_modules"].push_back(
                    {V(t->ObjectId), V(t->ViewDefinition), V(1), V(1), V(0), V(1), V(0), V(0), V(), V(0)});
            } else {
                // max_column_id_used is the table's column count, since column ids run from 1 to
                // that count; with uses_ansi_nulls 1 and three zero flags the row has 17 values.
                row.insert(row.end(), {V(int64_t(t->Columns.size())), V(1), V(0), V(0), V(0)});
                Out["sys_tables"].push_back(row);
            }
            std::string schema = SchemaName(t->SchemaId);
            Out["INFORMATION_SCHEMA_TABLES"].push_back(
                {V(Db.Name), V(schema), V(t->Name), V(t->IsView ? "VIEW" : "BASE TABLE")});
            // VIEW_DEFINITION keeps the first 4000 bytes of the definition.
            if (t->IsView)
                Out["INFORMATION_SCHEMA_VIEWS"].push_back({V(Db.Name), V(schema), V(t->Name),
                                                           V(t->ViewDefinition.substr(0, 4000)), V("NONE"),
                                                           V("NO")});
        }
    }

    // Emits, for each column in table order, its sys_columns row, its identity and computed rows
    // where they apply, its INFORMATION_SCHEMA.COLUMNS row and, for a named default, its
    // sys_default_constraints row.
    void ColumnsOf(const TableDef& t) {
        std::string schema = SchemaName(t.SchemaId);
        for (size_t i = 0; i < t.Columns.size(); ++i) {
            const ColumnDef& c = t.Columns[i];
            Row row = ColumnValues(t, i);
            row[ColumnNameIndex] = V(CatalogName(c.Name));
            Out["sys_columns"].push_back(row);
            if (c.Identity) {
                // The identity row is copied before the computed values are appended below, so a
                // column that is both identity and computed still gets the 29-value identity
                // layout.
                Row identity = row;
                identity.insert(identity.end(), {V(c.Seed), V(c.Increment), V(), V(0)});
                Out["sys_identity_columns"].push_back(identity);
            }
            if (c.Computed) {
                // Appending to row after it was pushed into sys_columns is harmless because
                // push_back stored a copy.
                row.insert(row.end(), {V(*c.Computed), V(0), V(c.Persisted)});
                Out["sys_computed_columns"].push_back(row);
            }
            bool chars = IsCharacterType(c.Type.Id);
            const SqlType& ty = c.Type;
            // Uses the raw table and column names and the 1-based ordinal; the character set and
            // collation columns are set only for character types, with UNICODE or iso_1 chosen by
            // IsUnicodeType.
            Out["INFORMATION_SCHEMA_COLUMNS"].push_back(
                {V(Db.Name),
                 V(schema),
                 V(t.Name),
                 V(c.Name),
                 V(int64_t(i) + 1),
                 c.Default ? V(*c.Default) : V(),
                 V(c.Nullable ? "YES" : "NO"),
                 V(TypeName(ty.Id)),
                 V(CharacterMaximumLength(ty)),
                 V(CharacterOctetLength(ty)),
                 V(NumericPrecision(ty)),
                 V(NumericPrecisionRadix(ty)),
                 V(NumericScale(ty)),
                 V(DatetimePrecision(ty)),
                 V(),
                 V(),
                 chars ? V(IsUnicodeType(ty.Id) ? "UNICODE" : "iso_1") : V(),
                 V(),
                 V(),
                 chars ? V("SQL_Latin1_General_CP1_CI_AS") : V(),
                 V(),
                 V(),
                 V()});
            // Dereferences c.Default, so a column with a nonzero DefaultObjectId must also carry a
            // default expression; parent_column_id is the same 1-based position i + 1.
            if (c.DefaultObjectId) {
                ObjectRow o{c.DefaultObjectId,    c.DefaultName, t.SchemaId, t.ObjectId, "D",
                            "DEFAULT_CONSTRAINT", t.CreateDate};
                Row d = ObjectValues(o);
                d.insert(d.end(), {V(int64_t(i) + 1), V(*c.Default), V(1)});
                Out["sys_default_constraints"].push_back(d);
            }
        }
    }

    // Views have no indexes here. A table without a clustered index first gets a heap row with
    // index_id 0 and a NULL name, then one row per index in ascending IndexId order.
    void IndexesOf(const TableDef& t) {
        if (t.IsView)
            return;
        bool clustered =
            std::any_of(t.Indexes.begin(), t.Indexes.end(), [](const IndexDef& i) { return i.Clustered; });
        std::vector<const IndexDef*> ordered;
        for (const auto& ix : t.Indexes)
            ordered.push_back(&ix);
        std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->IndexId < b->IndexId; });
        if (!clustered)
            Out["sys_indexes"].push_back({V(t.ObjectId), V(), V(0), V(0), V("HEAP"), V(0), V(1), V(0), V(0),
                                          V(0), V(0), V(0), V(0), V(0), V(1), V(1), V(0), V()});
        std::string schema = SchemaName(t.SchemaId);
        for (const IndexDef* ix : ordered) {
            Out["sys_indexes"].push_back(
                {V(t.ObjectId), V(ix->Name), V(ix->IndexId), V(ix->Clustered ? 1 : 2),
                 V(ix->Clustered ? "CLUSTERED" : "NONCLUSTERED"), V(ix->Unique), V(1), V(0),
                 V(ix->PrimaryKey), V(ix->UniqueConstraint), V(0), V(0), V(0), V(0), V(1), V(1), V(0), V()});
            // Key ordinals count only non-included columns: key a, included b, key c give
            // key_ordinals 1, 0, 2, while index_column_id runs 1, 2, 3.
            int ordinal = 0;
            for (size_t k = 0; k < ix->Columns.size(); ++k) {
                const IndexColumn& c = ix->Columns[k];
                int keyOrdinal = c.Included ? 0 : ++ordinal;
                Out["sys_index_columns"].push_back({V(t.ObjectId), V(ix->IndexId), V(int64_t(k) + 1),
                                                    V(t.ColumnId(c.Name)), V(keyOrdinal), V(0),
                                                    V(c.Descending), V(c.Included)});
            }
            // Only primary-key and unique-constraint indexes go on to the constraint views.
            if (!ix->ConstraintObjectId)
                continue;
            ObjectRow o{ix->ConstraintObjectId,
                        ix->Name,
                        t.SchemaId,
                        t.ObjectId,
                        ix->PrimaryKey ? "PK" : "UQ",
                        ix->PrimaryKey ? "PRIMARY_KEY_CONSTRAINT" : "UNIQUE_CONSTRAINT",
                        t.CreateDate};
            Row k = ObjectValues(o);
            // unique_index_id is the index's own id and is_system_named is always 1.
            k.insert(k.end(), {V(ix->IndexId), V(1)});
            Out["sys_key_constraints"].push_back(k);
            Out["INFORMATION_SCHEMA_TABLE_CONSTRAINTS"].push_back(
                {V(Db.Name), V(schema), V(ix->Name), V(Db.Name), V(schema), V(t.Name),
                 V(ix->PrimaryKey ? "PRIMARY KEY" : "UNIQUE"), V("NO"), V("NO")});
            // Every column listed on the index gets a KEY_COLUMN_USAGE row with a 1-based ordinal,
            // included columns too.
            for (size_t n = 0; n < ix->Columns.size(); ++n)
                Out["INFORMATION_SCHEMA_KEY_COLUMN_USAGE"].push_back(
                    {V(Db.Name), V(schema), V(ix->Name), V(Db.Name), V(schema), V(t.Name),
                     V(ix->Columns[n].Name), V(int64_t(n) + 1)});
        }
    }

    // Objects and ChecksOf both build the check's object row through this one method, so
    // sys.objects and sys.check_constraints agree on the name and the parent.
    ObjectRow CheckObject(const TableDef& t, const CheckDef& check) const {
        return {check.ObjectId, CatalogName(check.Name), t.SchemaId, t.ObjectId, "C", "CHECK_CONSTRAINT",
                t.CreateDate};
    }

    void ChecksOf(const TableDef& t) {
        std::string schema = SchemaName(t.SchemaId);
        for (const auto& check : t.Checks) {
            Row row = ObjectValues(CheckObject(t, check));
            // parent_column_id is looked up by the check's column name through TableDef::ColumnId;
            // the remaining values follow the seven extra columns of sys_check_constraints in
            // order.
            row.insert(row.end(), {V(0), V(0), V(check.NotTrusted), V(t.ColumnId(check.Column)),
                                   V(check.Definition), V(0), V(check.SystemNamed)});
            Out["sys_check_constraints"].push_back(row);
            Out["INFORMATION_SCHEMA_CHECK_CONSTRAINTS"].push_back(
                {V(Db.Name), V(schema), V(check.Name), V(check.Definition)});
            Out["INFORMATION_SCHEMA_TABLE_CONSTRAINTS"].push_back({V(Db.Name), V(schema), V(check.Name),
                                                                   V(Db.Name), V(schema), V(t.Name),
                                                                   V("CHECK"), V("NO"), V("NO")});
        }
    }

    ObjectRow ForeignKeyObject(const TableDef& t, const ForeignKeyDef& key) const {
        return {key.ObjectId, CatalogName(key.Name),    t.SchemaId,  t.ObjectId,
                "F",          "FOREIGN_KEY_CONSTRAINT", t.CreateDate};
    }

    // sys.foreign_keys and sys.foreign_key_columns in their clustered order (constraint object id),
    // and the keys' rows of INFORMATION_SCHEMA.
    void ForeignKeys() {
        // Foreign keys from all tables are pooled so that they can be ordered by constraint object
        // id across tables, not per table.
        std::vector<std::pair<const TableDef*, const ForeignKeyDef*>> keys;
        for (const auto& t : Db.Tables)
            for (const auto& key : t->ForeignKeys)
                keys.emplace_back(t.get(), &key);
        std::sort(keys.begin(), keys.end(),
                  [](const auto& a, const auto& b) { return a.second->ObjectId < b.second->ObjectId; });
        for (const auto& [t, key] : keys) {
            // If the referenced table is not found, referenced_column_id becomes 0 and the key
            // gets no INFORMATION_SCHEMA rows.
            auto referenced = Db.FindTableById(key->ReferencedTableId);
            Row row = ObjectValues(ForeignKeyObject(*t, *key));
            row.insert(row.end(),
                       {V(key->ReferencedTableId), V(key->KeyIndexId), V(0), V(0), V(0),
                        V(int(key->OnDelete)), V(ActionDesc(key->OnDelete, "_")), V(int(key->OnUpdate)),
                        V(ActionDesc(key->OnUpdate, "_")), V(key->SystemNamed)});
            Out["sys_foreign_keys"].push_back(row);
            // Reads ReferencedColumns[n] for every n below Columns.size(), so a key must list at
            // least as many referenced columns as local ones.
            for (size_t n = 0; n < key->Columns.size(); ++n)
                Out["sys_foreign_key_columns"].push_back(
                    {V(key->ObjectId), V(int64_t(n) + 1), V(t->ObjectId), V(t->ColumnId(key->Columns[n])),
                     V(key->ReferencedTableId),
                     V(referenced ? referenced->ColumnId(key->ReferencedColumns[n]) : 0)});
            if (referenced)
                ForeignKeyInformation(*t, *key, *referenced);
        }
    }

    // CONSTRAINT_SCHEMA is the referencing table's schema and UNIQUE_CONSTRAINT_SCHEMA the
    // referenced table's.
    void ForeignKeyInformation(const TableDef& t, const ForeignKeyDef& key, const TableDef& referenced) {
        std::string schema = SchemaName(t.SchemaId);
        Out["INFORMATION_SCHEMA_TABLE_CONSTRAINTS"].push_back({V(Db.Name), V(schema), V(key.Name), V(Db.Name),
                                                               V(schema), V(t.Name), V("FOREIGN KEY"),
                                                               V("NO"), V("NO")});
        for (size_t n = 0; n < key.Columns.size(); ++n)
            Out["INFORMATION_SCHEMA_KEY_COLUMN_USAGE"].push_back({V(Db.Name), V(schema), V(key.Name),
                                                                  V(Db.Name), V(schema), V(t.Name),
                                                                  V(key.Columns[n]), V(int64_t(n) + 1)});
        // The unique constraint's name is taken from the referenced table's index whose id equals
        // KeyIndexId; the last match wins, and no match leaves it empty.
        std::string uniqueName;
        for (const auto& ix : referenced.Indexes)
            if (ix.IndexId == key.KeyIndexId)
                uniqueName = ix.Name;
        Out["INFORMATION_SCHEMA_REFERENTIAL_CONSTRAINTS"].push_back(
            {V(Db.Name), V(schema), V(key.Name), V(Db.Name), V(SchemaName(referenced.SchemaId)),
             V(uniqueName), V("SIMPLE"), V(ActionDesc(key.OnUpdate, " ")), V(ActionDesc(key.OnDelete, " "))});
    }

    // NO_ACTION, SET_NULL ... as sys.foreign_keys writes them; NO ACTION, SET NULL ... in
    // INFORMATION_SCHEMA.
    static std::string ActionDesc(ReferentialAction action, const char* blank) {
        // Indexed by the numeric value of ReferentialAction, so the action must be 0 to 3, the
        // same number sys_foreign_keys stores in its action columns.
        static const char* const words[][2] = {
            {"NO", "ACTION"}, {"CASCADE", nullptr}, {"SET", "NULL"}, {"SET", "DEFAULT"}};
        const auto& w = words[int(action)];
        // Two-word actions are joined by blank: SET and NULL with "_" give SET_NULL, with " " give
        // SET NULL; CASCADE has no second word and is returned alone.
        return w[1] ? std::string(w[0]) + blank + w[1] : std::string(w[0]);
    }

    // Each entry in SystemTypeNames must be accepted by MakeSqlType with no arguments, because the
    // result is dereferenced unchecked. Every row gets schema_id 4, a NULL principal and
    // is_nullable 1.
    void Types() {
        for (const char* n : SystemTypeNames) {
            SqlType t = *MakeSqlType(n, {});
            CatalogAttributes a = CatalogAttributesOf(t);
            Value collation = IsCharacterType(t.Id) ? V("SQL_Latin1_General_CP1_CI_AS") : V();
            Out["sys_types"].push_back({V(n), V(a.SystemTypeId), V(a.SystemTypeId), V(4), V(),
                                        V(a.MaxLengthBytes), V(a.Precision), V(a.Scale), collation, V(1),
                                        V(0), V(0), V(0), V(0), V(0)});
        }
        // sysname is added separately with its own fixed ids, a max_length of 256 and is_nullable
        // 0.
        Out["sys_types"].push_back({V("sysname"), V(231), V(256), V(4), V(), V(256), V(0), V(0),
                                    V("SQL_Latin1_General_CP1_CI_AS"), V(0), V(0), V(0), V(0), V(0), V(0)});
    }

    // Produces one sys_datatype_info row per entry, in table order; each row has the 20 columns of
    // that view's spec.
    void DataTypeInfo() {
        struct Entry {
            const char* Name;
            int OdbcType, Precision;
            const char *Prefix, *Suffix, *Params;
            int Searchable, Money, SqlType, DatetimeSub;
        };
        // Each name must also parse through MakeSqlType with no arguments, since its result is
        // dereferenced below.
        const Entry entries[] = {
            {"sql_variant", -150, 8000, nullptr, nullptr, nullptr, 2, 0, -150, 0},
            {"uniqueidentifier", -11, 36, "'", "'", nullptr, 2, 0, -11, 0},
            {"ntext", -10, 1073741823, "N'", "'", nullptr, 1, 0, -10, 0},
            {"nvarchar", -9, 4000, "N'", "'", "max length", 3, 0, -9, 0},
            {"nchar", -8, 4000, "N'", "'", "length", 3, 0, -8, 0},
            {"bit", -7, 1, nullptr, nullptr, nullptr, 2, 0, -7, 0},
            {"tinyint", -6, 3, nullptr, nullptr, nullptr, 2, 0, -6, 0},
            {"bigint", -5, 19, nullptr, nullptr, nullptr, 2, 0, -5, 0},
            {"image", -4, 2147483647, "0x", nullptr, nullptr, 0, 0, -4, 0},
            {"varbinary", -3, 8000, "0x", nullptr, "max length", 2, 0, -3, 0},
            {"binary", -2, 8000, "0x", nullptr, "length", 2, 0, -2, 0},
            {"timestamp", -2, 8, "0x", nullptr, nullptr, 2, 0, -2, 0},
            {"text", -1, 2147483647, "'", "'", nullptr, 1, 0, -1, 0},
            {"char", 1, 8000, "'", "'", "length", 3, 0, 1, 0},
            {"numeric", 2, 38, nullptr, nullptr, "precision,scale", 2, 0, 2, 0},
            {"decimal", 3, 38, nullptr, nullptr, "precision,scale", 2, 0, 3, 0},
            {"money", 3, 19, "$", nullptr, nullptr, 2, 1, 3, 0},
            {"smallmoney", 3, 10, "$", nullptr, nullptr, 2, 1, 3, 0},
            {"int", 4, 10, nullptr, nullptr, nullptr, 2, 0, 4, 0},
            {"smallint", 5, 5, nullptr, nullptr, nullptr, 2, 0, 5, 0},
            {"float", 6, 53, nullptr, nullptr, nullptr, 2, 0, 6, 0},
            {"real", 7, 24, nullptr, nullptr, nullptr, 2, 0, 7, 0},
            {"varchar", 12, 8000, "'", "'", "max length", 3, 0, 12, 0},
            {"date", 91, 10, "'", "'", nullptr, 3, 0, 9, 1},
            {"datetime", 93, 23, "'", "'", nullptr, 3, 0, 9, 3},
            {"smalldatetime", 93, 16, "'", "'", nullptr, 3, 0, 9, 3},
            {"datetime2", 93, 27, "'", "'", "scale", 3, 0, 9, 3},
            {"time", -154, 16, "'", "'", "scale", 3, 0, -154, 0},
            {"datetimeoffset", -155, 34, "'", "'", "scale", 3, 0, -155, 0},
            {"xml", -152, 0, "N'", "'", nullptr, 0, 0, -152, 0},
        };
        auto text = [](const char* s) { return s ? V(s) : V(); };
        for (const auto& e : entries) {
            SqlType t = *MakeSqlType(e.Name, {});
            bool chars = IsCharacterType(t.Id) || t.Id == TypeId::Xml;
            // Types whose NumericPrecision has a value are treated as numeric; they get 0 for
            // UNSIGNED_ATTRIBUTE, AUTO_INCREMENT and MINIMUM_SCALE and 10 for NUM_PREC_RADIX,
            // while the other types leave these NULL.
            bool numeric = NumericPrecision(t).has_value();
            Out["sys_datatype_info"].push_back({V(e.Name),
                                                V(e.OdbcType),
                                                V(e.Precision),
                                                text(e.Prefix),
                                                text(e.Suffix),
                                                text(e.Params),
                                                V(1),
                                                V(chars ? 0 : 0),
                                                V(e.Searchable),
                                                numeric ? V(0) : V(),
                                                V(e.Money),
                                                numeric ? V(0) : V(),
                                                V(e.Name),
                                                numeric ? V(0) : V(),
                                                numeric ? V(NumericScale(t).value_or(0) ? 38 : 0) : V(),
                                                V(e.SqlType),
                                                e.DatetimeSub ? V(e.DatetimeSub) : V(),
                                                numeric ? V(10) : V(),
                                                V(),
                                                V(0)});
        }
    }

    // Lists every database the server knows, not only the current one, so sys.databases shows them
    // all.
    void DatabasesList() {
        for (Database* d : Server.AllDatabases()) {
            Out["sys_databases"].push_back({V(d->Name), V(d->Id), V(), V(d->CreateDate), V(150),
                                            V("SQL_Latin1_General_CP1_CI_AS"), V(0), V("ONLINE")});
            // The file path is the database's directory joined to its name plus ".mdf".
            std::string file = d->Dir.string() + "/" + d->Name + ".mdf";
            Out["master_sysdatabases"].push_back({V(d->Name), V(d->Id), V(), V(0), V(65544), V(1627389952),
                                                  V(d->CreateDate), V("1900-01-01 00:00:00.000"), V(0),
                                                  V(150), V(file), V(904)});
        }
    }

    // The call order fixes row order in the shared views: INFORMATION_SCHEMA.TABLE_CONSTRAINTS and
    // KEY_COLUMN_USAGE list each table's key and check constraints table by table, then every
    // foreign key in object id order.
    void Build() {
        Schemas();
        Objects();
        Tables();
        for (const auto& t : Db.Tables) {
            ColumnsOf(*t);
            IndexesOf(*t);
            ChecksOf(*t);
        }
        ForeignKeys();
        Types();
        DataTypeInfo();
        DatabasesList();
    }
};

// Frees SQLite's error text before throwing, and the exception carries both the message and the
// failing SQL.
void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("catalog: " + message + " in " + sql);
    }
}

void BindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.K) {
    case Cell::Integer:
        sqlite3_bind_int64(stmt, index, v.I);
        break;
    case Cell::Real:
        sqlite3_bind_double(stmt, index, v.D);
        break;
    case Cell::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the Value may go away
        // before the step.
        sqlite3_bind_text(stmt, index, v.S.data(), int(v.S.size()), SQLITE_TRANSIENT);
        break;
    case Cell::Blob:
        sqlite3_bind_blob(stmt, index, v.S.data(), int(v.S.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(stmt, index);
    }
}

// Recreates one view as a temporary table and inserts its rows through one prepared statement,
// reset after each row. SQLite keeps bindings across a reset, so each row must supply a value for
// every column.
void CreateAndFill(sqlite3* db, const CatalogView& view, const Rows& rows) {
    std::string columns, marks;
    for (const auto& c : view.Columns) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        std::string storage = StorageType(c.Type);
        // TEXT columns compare case-insensitively through COLLATE NOCASE, so queries on names
        // match regardless of case.
        columns += fmt::format("\"{}\" {}{}", c.Name, storage, storage == "TEXT" ? " COLLATE NOCASE" : "");
        marks += "?";
    }
    // Dropping first lets each call replace what an earlier build left in the connection's temp
    // schema.
    Exec(db, fmt::format("DROP TABLE IF EXISTS temp.\"{}\"", view.TempName));
    Exec(db, fmt::format("CREATE TEMP TABLE \"{}\" ({})", view.TempName, columns));
    sqlite3_stmt* stmt = nullptr;
    std::string insert = fmt::format("INSERT INTO temp.\"{}\" VALUES ({})", view.TempName, marks);
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("catalog: ") + sqlite3_errmsg(db));
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            BindValue(stmt, int(i) + 1, row[i]);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

} // namespace

// A sys name is lower-cased and prefixed with "sys_"; an INFORMATION_SCHEMA name keeps its case
// and gets the schema as prefix. Matching ignores case and returns the stored spelling, so ("SYS",
// "Objects") gives "sys_objects" and ("information_schema", "tables") gives
// "INFORMATION_SCHEMA_TABLES". Any other schema yields nullopt, so master_sysdatabases is
// reachable only through FindCatalogView.
std::optional<std::string> CatalogTableFor(std::string_view schema, std::string_view name) {
    std::string candidate;
    if (EqualsNoCase(schema, "sys"))
        candidate = "sys_" + LowerAscii(name);
    else if (EqualsNoCase(schema, "INFORMATION_SCHEMA"))
        candidate = "INFORMATION_SCHEMA_" + std::string(name);
    else
        return std::nullopt;
    for (const auto& v : Views())
        if (EqualsNoCase(v.TempName, candidate))
            return v.TempName;
    return std::nullopt;
}

// Returns a pointer into the static view list, valid for the rest of the program, or nullptr when
// no name matches ignoring case.
const CatalogView* FindCatalogView(std::string_view tempName) {
    for (const auto& v : Views())
        if (EqualsNoCase(v.TempName, tempName))
            return &v;
    return nullptr;
}

void MaterializeCatalog(sqlite3* db, ServerModel& server, Database& current) {
    // Out starts empty; it is filled by Build and read afterwards.
    Builder b{server, current, {}};
    {
        // The shared lock covers only the walk over the model; the SQLite work below runs after it
        // is released, on the copied rows.
        std::shared_lock lock(current.Mutex);
        b.Build();
    }
    Exec(db, "SAVEPOINT catalog");
    // Looking up b.Out with operator[] adds an empty entry for a view with no rows, so every view
    // still gets an empty table.
    for (const auto& view : Views())
        CreateAndFill(db, view, b.Out[view.TempName]);
    Exec(db, "RELEASE catalog");
}

} // namespace zandolin::tds
