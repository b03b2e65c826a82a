/*
 * Describes SQL Server tables. GetTableInfo first reads INFORMATION_SCHEMA.COLUMNS, which fills
 * the column names, types, nullability and defaults and returns a map from ordinal position to
 * declared name. Keys, indexes, identities, foreign keys, computed columns and checks then come
 * from catalog views filtered by object_id. Each column the catalog names is mapped back to its
 * declared name through DescribedColumn, or the item is dropped and logged. Foreign-key rows are
 * read whole and grouped by key, and the columns of each referenced table are read once into a
 * cache that lasts for one call. When GetServerVersion returns 2000, the base dictionary is used
 * instead.
 */
#include "plugins/mssql/UMsSqlDBDictionary.h"

#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "platform/uni/UUniFields.h"
#include "plugins/mssql/UMsSqlStoredDefault.h"
#include "schema/UTableInfo.h"

#include <algorithm>

namespace zandolin {

namespace {

// Compared with GetServerVersion(). On a match, GetTableInfo uses the base class and
// GetGeneratedColumns returns an empty list, so no catalog view is queried.
constexpr int SqlServer2000 = 2000;

// A column type as SQL Server's INFORMATION_SCHEMA describes it: decimal(18,2), varchar(MAX) ...
// `precisionAnywhere` gives every type whose name contains decimal or numeric its precision and scale.
std::string ColumnTypeText(const TUniFields& row, bool precisionAnywhere) {
    // The type is lower-cased so the comparisons below hold whatever case the server returns, and
    // the result is lower case too. Example: DATA_TYPE "NVarChar" with length -1 gives
    // "nvarchar(MAX)".
    const std::string type = LowerCase(row.FieldByName("DATA_TYPE").AsString());
    const auto text = [&](std::string_view name) { return row.FieldByName(name).AsString(); };
    // With false only the exact names match; with true any type whose name contains either word
    // does. Example: numeric, precision 18, scale 2 gives "numeric(18,2)".
    const bool isDecimal = precisionAnywhere ? type.find("decimal") != std::string::npos ||
                                                   type.find("numeric") != std::string::npos
                                             : type == "decimal" || type == "numeric";
    if (isDecimal)
        return type + "(" + text("NUMERIC_PRECISION") + "," + text("NUMERIC_SCALE") + ")";
    if (type == "varchar" || type == "nvarchar" || type == "varbinary") {
        const std::string length = text("CHARACTER_MAXIMUM_LENGTH");
        // INFORMATION_SCHEMA reports the length of a (MAX) type as -1.
        return type + "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    }
    if (type == "char" || type == "nchar")
        return type + "(" + text("CHARACTER_MAXIMUM_LENGTH") + ")";
    // Every other type, such as int or datetime2, goes out bare, with no length or precision.
    return type;
}

// The type name plus two numbers for StoredDefaultText; a length or precision whose text does not
// parse as a number becomes 0.
TMsSqlColumnFacts ColumnFacts(const TUniFields& row) {
    const auto number = [&](std::string_view name) {
        return TryStrToInt64(row.FieldByName(name).AsString()).value_or(0);
    };
    return {row.FieldByName("DATA_TYPE").AsString(), number("CHARACTER_MAXIMUM_LENGTH"),
            number("DATETIME_PRECISION")};
}

bool IsTrue(const TUniFields& row, std::string_view name) {
    return StrToBoolDef(row.FieldByName(name).AsString(), false);
}

// Bytes of the UTF-8 character that starts at `at`.
size_t CharBytes(std::string_view text, size_t at) {
    // The byte count is read from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0
    // three, else four. Example: 0xE4 gives 3. std::min keeps a sequence cut off at the end inside
    // the string, so the substr calls never run past it.
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(bytes, text.size() - at);
}

// A catalog name that the server wrote in its code page, each letter outside it as "?".
bool MatchesMangled(std::string_view catalogName, std::string_view declared) {
    // A name with no "?" was not mangled, so SameText in the caller has already decided. Each "?"
    // stands for one character, so the character counts have to agree.
    if (catalogName.find('?') == std::string_view::npos || Utf8Length(catalogName) != Utf8Length(declared))
        return false;
    size_t i = 0, j = 0;
    while (i < catalogName.size() && j < declared.size()) {
        const size_t a = CharBytes(catalogName, i), b = CharBytes(declared, j);
        // A "?" matches any one character; every other character must equal its counterpart, case
        // ignored. Example: "?cole" matches "école" but not "écolé".
        if (catalogName.substr(i, a) != "?" && !SameText(catalogName.substr(i, a), declared.substr(j, b)))
            return false;
        i += a;
        j += b;
    }
    return true;
}

// [name] with every ] doubled, as OBJECT_ID reads a quoted name.
std::string QuoteSqlServerName(std::string_view name) {
    // Example: a]b gives [a]]b].
    std::string quoted = "[";
    for (char c : name) {
        quoted += c;
        if (c == ']')
            quoted += ']';
    }
    return quoted + "]";
}

} // namespace

// The described column that a catalog view's row names by its column id and name. Names compare
// without regard to case, as under SQL Server's default collations (some servers that speak TDS give
// sys.columns names in lower case while INFORMATION_SCHEMA keeps the declared case); a name the
// server could only write with "?" for letters outside its code page is the column at that id when
// the rest agrees. Empty, and logged, when no column is that one: a key or index must never name
// another column.
std::string TMsSqlDBDictionary::DescribedColumn(const TTableInfo& info, const TColumnIds& ids, int columnId,
                                                const std::string& catalogName) {
    // First pass: a declared name equal to the catalog's, case ignored, at any position.
    for (const std::string& name : info.FieldNames)
        if (SameText(name, catalogName))
            return name;
    // Second pass, only at the catalog's column id. The ids map is keyed by ORDINAL_POSITION, as
    // ReadColumns builds it.
    if (const auto found = ids.find(columnId);
        found != ids.end() && MatchesMangled(catalogName, found->second))
        return found->second;
    LogRunInfo(fmt::format("Warning: TMsSqlDBDictionary.GetTableInfo: the catalog names a column {} (id {}) "
                           "that {} does not have; what names it is left out",
                           catalogName, columnId, info.TableName));
    // Callers read an empty name as "no column" and drop whatever named it.
    return {};
}

std::unique_ptr<TStringList> TMsSqlDBDictionary::GetSchemas() {
    auto result = std::make_unique<TStringList>();
    // Schema names beginning with db_ are left out.
    ForEachQueryRow("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
                    [&](const TUniFields& row) { result->Add(row.FieldByName("SCHEMA_NAME").AsString()); });
    return result;
}

std::string TMsSqlDBDictionary::GetDefaultSchema() const {
    // A fixed name; the server is not asked.
    return "dbo";
}

// Names go into catalog queries as N'...' literals: a plain literal is read in the server's code page
// and loses every character outside it, so a table named in Chinese would not be found.
std::unique_ptr<TStringList> TMsSqlDBDictionary::GetFieldTypes(std::string_view schema,
                                                               std::string_view table) {
    auto result = std::make_unique<TStringList>();
    // Each entry is "name=type", e.g. "Price=decimal(18,2)". With false, only the exact names
    // decimal and numeric get precision and scale.
    const std::string sql = "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                            "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=N'" +
                            Escape(schema) + "' and TABLE_NAME =N'" + Escape(table) + "'";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        result->Add(row.FieldByName("COLUMN_NAME").AsString() + "=" + ColumnTypeText(row, false));
    });
    return result;
}

std::string TMsSqlDBDictionary::GetViewDefinition(std::string_view schema, std::string_view view) {
    // Each part is bracket-quoted before the whole is escaped as a literal, so a dot or ] inside a
    // name stays part of it. Example: dbo and a]b give N'[dbo].[a]]b]'. With no matching row the
    // result stays empty.
    const std::string sql = "SELECT definition FROM sys.sql_modules WHERE object_id = OBJECT_ID(N'" +
                            Escape(QuoteSqlServerName(schema) + "." + QuoteSqlServerName(view)) + "')";
    std::string definition;
    ForEachQueryRow(sql,
                    [&](const TUniFields& row) { definition = row.FieldByName("definition").AsString(); });
    return definition;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(std::string_view schema,
                                                             std::string_view table) {
    TLog::GetLogger().Info("TMsSqlDBDictionary.GetTableInfo: {}.{}", schema, table);
    if (GetServerVersion() == SqlServer2000)
        return TDBDictionary::GetTableInfo(schema, table);
    auto info = std::make_unique<TTableInfo>(schema, table);
    // ReadColumns must run first: every later reader resolves catalog names against the FieldNames
    // and ids it fills.
    const TColumnIds ids = ReadColumns(schema, table, *info);
    ReadKeysAndIndexes(schema, table, ids, *info);
    ReadIdentities(schema, table, ids, *info);
    ReadForeignKeys(schema, table, ids, *info);
    ReadComputedColumns(schema, table, ids, *info);
    ReadChecks(schema, table, ids, *info);
    return info;
}

std::unique_ptr<TStringList> TMsSqlDBDictionary::GetGeneratedColumns(std::string_view schema,
                                                                     std::string_view table) {
    if (GetServerVersion() == SqlServer2000)
        return std::make_unique<TStringList>();
    // A throwaway description, filled only so that DescribedColumn can match the computed columns'
    // names.
    TTableInfo info(schema, table);
    ReadComputedColumns(schema, table, ReadColumns(schema, table, info), info);
    auto names = std::make_unique<TStringList>();
    // Names come in column_id order, the order of the query.
    for (int i = 0; i < info.ComputedColumns.Count(); ++i)
        names->Add(info.ComputedColumns.Names(i));
    return names;
}

void TMsSqlDBDictionary::ReadComputedColumns(std::string_view schema, std::string_view table,
                                             const TColumnIds& ids, TTableInfo& info) const {
    const std::string sql =
        "select c.name as column_name, c.column_id, c.definition from sys.computed_columns c "
        "join sys.objects o on o.object_id = c.object_id where " +
        ObjectFilter(schema, table) + " order by c.column_id";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        const std::string column =
            DescribedColumn(info, ids, StrToIntDef(row.FieldByName("column_id").AsString(), 0),
                            row.FieldByName("column_name").AsString());
        if (!column.empty())
            info.ComputedColumns.SetValue(column, row.FieldByName("definition").AsString());
    });
}

// A constraint on a column the description cannot tell is left out, logged.
void TMsSqlDBDictionary::ReadChecks(std::string_view schema, std::string_view table, const TColumnIds& ids,
                                    TTableInfo& info) const {
    const std::string sql =
        "select k.name, k.parent_column_id, k.definition, k.is_disabled, k.is_not_trusted "
        "from sys.check_constraints k join sys.objects o on o.object_id = "
        "k.parent_object_id where " +
        ObjectFilter(schema, table) + " order by k.name";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        // A parent_column_id of 0 marks a table-level check, which has no column. Only the id is
        // looked up here, not the name.
        const int columnId = StrToIntDef(row.FieldByName("parent_column_id").AsString(), 0);
        const auto column = ids.find(columnId);
        TCheckConstraint check{row.FieldByName("name").AsString(),
                               column == ids.end() ? std::string() : column->second,
                               row.FieldByName("definition").AsString(),
                               IsTrue(row, "is_disabled") || IsTrue(row, "is_not_trusted")};
        // A column-level check whose id is not among the described columns is dropped. A
        // table-level one is kept with an empty column.
        if (columnId != 0 && column == ids.end())
            LogRunInfo(
                fmt::format("Warning: TMsSqlDBDictionary.GetTableInfo: check constraint {} of {} names "
                            "a column it does not have and is left out",
                            check.Name, table));
        else
            info.Checks.push_back(std::move(check));
    });
}

TMsSqlDBDictionary::TColumnIds
TMsSqlDBDictionary::ReadColumns(std::string_view schema, std::string_view table, TTableInfo& info) const {
    const std::string sql =
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, "
        "NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH, DATETIME_PRECISION, ORDINAL_POSITION FROM "
        "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=N'" +
        Escape(schema) + "' and TABLE_NAME =N'" + Escape(table) + "' order by ORDINAL_POSITION";
    TColumnIds ids;
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        const std::string column = row.FieldByName("COLUMN_NAME").AsString();
        // Keyed by ORDINAL_POSITION; a position whose text does not parse lands at 0.
        ids[StrToIntDef(row.FieldByName("ORDINAL_POSITION").AsString(), 0)] = column;
        info.FieldNames.Add(column);
        info.FieldTypes.Add(column + "=" + ColumnTypeText(row, true));
        // "-1" for a NOT NULL column, "0" for a nullable one.
        info.NotNulls.SetValue(column, row.FieldByName("IS_NULLABLE").AsString() == "NO" ? "-1" : "0");
        info.SetDefaultValue(
            column, StoredDefaultText(ColumnFacts(row), row.FieldByName("COLUMN_DEFAULT").AsString()));
    });
    return ids;
}

// The table's own rows of catalog views joined as "o": found by object_id, which resolves the name
// the way the server does, rather than by the names the views give, which a server may write in its
// code page ("?" for letters outside it).
std::string TMsSqlDBDictionary::ObjectFilter(std::string_view schema, std::string_view table) const {
    // Every catalog query of this class joins the described table as "o", so this one condition
    // selects its rows.
    return "o.object_id = object_id(N'" + Escape(QualifyName(schema, table)) + "')";
}

// Key and index columns in their order within the key or index, descending ones marked.
void TMsSqlDBDictionary::ReadKeysAndIndexes(std::string_view schema, std::string_view table,
                                            const TColumnIds& ids, TTableInfo& info) const {
    const std::string sql = "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  "
                            "co.[name] as ColumnName, ic.column_id, ic.key_ordinal, ic.is_descending_key "
                            "from sys.indexes i  join sys.objects o on i.object_id = o.object_id join "
                            "sys.schemas s on s.schema_id = "
                            "o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and "
                            "ic.index_id = i.index_id join "
                            "sys.columns co on co.object_id = i.object_id  and co.column_id = ic.column_id "
                            "where ic.is_included_column "
                            "= 0 and " +
                            ObjectFilter(schema, table) + " order by i.index_id, ic.key_ordinal";
    // Names of indexes with at least one column that could not be matched. A name may be added
    // once per such column.
    TStringList unreadable;
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        const std::string index = row.FieldByName("IndexName").AsString();
        const std::string column =
            DescribedColumn(info, ids, StrToIntDef(row.FieldByName("column_id").AsString(), 0),
                            row.FieldByName("ColumnName").AsString());
        if (column.empty()) {
            unreadable.Add(index);
            return;
        }
        // Primary-key columns are kept with their key_ordinal and not in IndexFields. Example: a
        // key on (b, a) gives b=1 and a=2.
        if (IsTrue(row, "is_primary_key")) {
            info.PrimaryKeys.SetValue(column, row.FieldByName("key_ordinal").AsString());
            return;
        }
        // Lists grow row by row. The query orders by index_id and then key_ordinal, so the appends
        // follow key order. Example: IX on (a asc, b desc) gives IndexFields IX=a,b and
        // IndexDescending IX=0,1.
        const std::string columns = info.IndexFields.Values(index);
        const std::string descending = IsTrue(row, "is_descending_key") ? "1" : "0";
        info.IndexFields.SetValue(index, columns.empty() ? column : columns + "," + column);
        const std::string flags = info.IndexDescending.Values(index);
        info.IndexDescending.SetValue(index, flags.empty() ? descending : flags + "," + descending);
        // Set again for each row of the index; every row of one index carries the same is_unique.
        info.IndexKinds.SetValue(index, IsTrue(row, "is_unique") ? "UNIQUE" : "NON_UNIQUE");
    });
    // An index that names a column nobody can tell is not copied at all, rather than on fewer columns.
    for (const std::string& index : unreadable) {
        LogRunInfo(fmt::format("Warning: TMsSqlDBDictionary.GetTableInfo: index {} of {} is not copied",
                               index, table));
        // All three entries of the index are blanked, including columns appended before or after
        // the unmatched one.
        info.IndexFields.SetValue(index, "");
        info.IndexKinds.SetValue(index, "");
        info.IndexDescending.SetValue(index, "");
    }
}

void TMsSqlDBDictionary::ReadIdentities(std::string_view schema, std::string_view table,
                                        const TColumnIds& ids, TTableInfo& info) const {
    const std::string sql =
        "select c.name as column_name, c.column_id from sys.objects o inner join sys.columns c on "
        "o.object_id "
        "= c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 "
        "and " +
        ObjectFilter(schema, table);
    // Identity columns go in with "-1", the same flag form as NotNulls.
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        const std::string column =
            DescribedColumn(info, ids, StrToIntDef(row.FieldByName("column_id").AsString(), 0),
                            row.FieldByName("column_name").AsString());
        if (!column.empty())
            info.Identities.SetValue(column, "-1");
    });
}

} // namespace zandolin

namespace zandolin {

// Every key of the table with its referenced table and columns under the names INFORMATION_SCHEMA
// declares: the catalog views may give names in lower case or with "?" for letters outside the
// server's code page. A key with a column that cannot be told is left out, logged.
void TMsSqlDBDictionary::ReadForeignKeys(std::string_view schema, std::string_view table,
                                         const TColumnIds& ids, TTableInfo& info) const {
    // Rows come ordered by key name and then column position, so each key's rows are consecutive.
    const std::vector<TForeignKeyColumn> rows = ReadForeignKeyColumns(schema, table);
    // The cache of referenced tables lasts for this call only, shared by every key of the table.
    TReferencedTables referenced;
    // Each pass takes one run [first, last) of the same key. Example: FK_A, FK_A, FK_B gives [0,2)
    // and then [2,3).
    for (size_t first = 0, last = 0; first < rows.size(); first = last) {
        while (last < rows.size() && rows[last].Key == rows[first].Key)
            ++last;
        const std::vector<TForeignKeyColumn> keyRows(rows.begin() + first, rows.begin() + last);
        if (std::optional<TForeignKey> key = DescribedForeignKey(keyRows, info, ids, referenced))
            info.ForeignKeys.push_back(std::move(*key));
        else
            LogRunInfo(
                fmt::format("Warning: TMsSqlDBDictionary.GetTableInfo: foreign key {} of {} is not copied",
                            rows[first].Key, table));
    }
}

// Read whole before anything else is asked: the connection serves one result at a time.
std::vector<TMsSqlDBDictionary::TForeignKeyColumn>
TMsSqlDBDictionary::ReadForeignKeyColumns(std::string_view schema, std::string_view table) const {
    // The filter selects keys whose own table is the described one. The referenced side's names
    // come straight from the catalog.
    const std::string sql =
        "select fk.name as KeyName, fkc.parent_column_id, pc.name as ColumnName, rs.name as "
        "ReferencedSchema, "
        "ro.name as ReferencedTable, fkc.referenced_column_id, rc.name as ReferencedColumn, "
        "fkc.parent_object_id, fkc.referenced_object_id, fk.delete_referential_action_desc, "
        "fk.update_referential_action_desc from sys.foreign_keys fk join sys.objects o on o.object_id = "
        "fk.parent_object_id join sys.schemas s on s.schema_id = o.schema_id join sys.foreign_key_columns "
        "fkc "
        "on fkc.constraint_object_id = fk.object_id join sys.columns pc on pc.object_id = "
        "fkc.parent_object_id "
        "and pc.column_id = fkc.parent_column_id join sys.objects ro on ro.object_id = "
        "fkc.referenced_object_id join sys.schemas rs on rs.schema_id = ro.schema_id join sys.columns rc on "
        "rc.object_id = fkc.referenced_object_id and rc.column_id = fkc.referenced_column_id "
        "where " +
        ObjectFilter(schema, table) + " order by fk.name, fkc.constraint_column_id";
    std::vector<TForeignKeyColumn> rows;
    const auto text = [](const TUniFields& row, std::string_view name) {
        return row.FieldByName(name).AsString();
    };
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        rows.push_back(
            {text(row, "KeyName"), text(row, "ColumnName"), text(row, "ReferencedSchema"),
             text(row, "ReferencedTable"), text(row, "ReferencedColumn"),
             text(row, "delete_referential_action_desc"), text(row, "update_referential_action_desc"),
             StrToIntDef(text(row, "parent_column_id"), 0), StrToIntDef(text(row, "referenced_column_id"), 0),
             text(row, "parent_object_id") == text(row, "referenced_object_id")});
    });
    return rows;
}

std::optional<TForeignKey> TMsSqlDBDictionary::DescribedForeignKey(const std::vector<TForeignKeyColumn>& rows,
                                                                   const TTableInfo& info,
                                                                   const TColumnIds& ids,
                                                                   TReferencedTables& referenced) const {
    const TForeignKeyColumn& first = rows.front();
    const TTableInfo* parent = &info;
    const TColumnIds* parentIds = &ids;
    // A self-reference resolves the referenced columns against the described table itself, with no
    // further query.
    if (!first.SelfReference) {
        const TReferencedTable& table = ReferencedTable(first, referenced);
        parent = table.Info.get();
        parentIds = &table.Ids;
    }
    const std::optional<TReferentialAction> onDelete = ReferentialActionOf(first.OnDelete);
    const std::optional<TReferentialAction> onUpdate = ReferentialActionOf(first.OnUpdate);
    // An action text that ReferentialActionOf cannot map drops the whole key.
    if (!onDelete || !onUpdate)
        return std::nullopt;
    // The referenced schema and table come from the parent description, so they carry the name
    // DeclaredTableName found.
    TForeignKey key{first.Key, {}, parent->SchemaName, parent->TableName, {}, *onDelete, *onUpdate};
    for (const TForeignKeyColumn& row : rows) {
        // Both sides are looked up for each column pair. The first one that cannot be told ends
        // the key with nullopt.
        key.Columns.push_back(DescribedColumn(info, ids, row.ColumnId, row.Column));
        key.ReferencedColumns.push_back(
            DescribedColumn(*parent, *parentIds, row.ReferencedColumnId, row.ReferencedColumn));
        if (key.Columns.back().empty() || key.ReferencedColumns.back().empty())
            return std::nullopt;
    }
    return key;
}

// Read once per table described, however many of its keys refer to it.
const TMsSqlDBDictionary::TReferencedTable&
TMsSqlDBDictionary::ReferencedTable(const TForeignKeyColumn& row, TReferencedTables& tables) const {
    // The cache is keyed by the names the catalog gives, so two keys naming the same table share
    // one read.
    const std::pair id{row.ReferencedSchema, row.ReferencedTable};
    auto found = tables.find(id);
    if (found != tables.end())
        return found->second;
    // ReadColumns filters INFORMATION_SCHEMA by TABLE_NAME, so it needs the declared name, not a
    // possibly mangled one.
    const std::string name = DeclaredTableName(row.ReferencedSchema, row.ReferencedTable);
    TReferencedTable table{std::make_unique<TTableInfo>(row.ReferencedSchema, name), {}};
    table.Ids = ReadColumns(row.ReferencedSchema, name, *table.Info);
    // std::map keeps references to its elements valid across later inserts, so the returned
    // reference outlives further lookups.
    return tables.emplace(id, std::move(table)).first->second;
}

// The name INFORMATION_SCHEMA declares for a table the catalog views name; the catalog's own name
// when none matches.
std::string TMsSqlDBDictionary::DeclaredTableName(const std::string& schema,
                                                  const std::string& catalogName) const {
    // This name stays when no declared table matches.
    std::string declared = catalogName;
    bool exact = false;
    ForEachQueryRow("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_SCHEMA=N'" +
                        Escape(schema) + "'",
                    [&](const TUniFields& row) {
                        const std::string name = row.FieldByName("TABLE_NAME").AsString();
                        // A case-insensitive equal name wins and stops any later replacement. A
                        // mangled match holds only until the next match. Example: catalog "?x"
                        // with tables ax and bx gives whichever comes last in the result.
                        if (!exact && (SameText(name, catalogName) || MatchesMangled(catalogName, name))) {
                            declared = name;
                            exact = SameText(name, catalogName);
                        }
                    });
    return declared;
}

} // namespace zandolin
