#pragma once
// The one description of a table's structure passed between the dictionaries, the mapper, the
// table creator and the wizard. Every per-column list is a name=value list keyed by column name.

#include "base/UObject.h"
#include "base/UStringList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// What a foreign key does to the rows that refer to a row that is deleted or whose key changes.
enum class TReferentialAction { NoAction, Cascade, SetNull, SetDefault, Restrict };

// The action of a catalog's text: "CASCADE", "SET_NULL" (SQL Server), "SET NULL" (SQLite) ...; an
// empty text is NO ACTION; nullopt for a text that names no action.
std::optional<TReferentialAction> ReferentialActionOf(std::string_view text);
// The action as SQL writes it: "NO ACTION", "SET NULL" ...
std::string_view ReferentialActionSql(TReferentialAction action);

// Columns of a table that refer to a key of another table or of the table itself.
struct TForeignKey {
    std::string Name;                 // empty when the database gives keys no names
    std::vector<std::string> Columns; // of this table, in key order
    std::string ReferencedSchema;     // empty where the database has no schemas
    std::string ReferencedTable;
    // In the order of Columns; empty when the key refers to the referenced table's primary key.
    std::vector<std::string> ReferencedColumns;
    TReferentialAction OnDelete = TReferentialAction::NoAction;
    TReferentialAction OnUpdate = TReferentialAction::NoAction;

    bool operator==(const TForeignKey&) const = default;
};

// A CHECK constraint of a column or of the table.
struct TCheckConstraint {
    std::string Name;
    std::string Column;     // empty for a constraint of the table
    std::string Expression; // in the dialect of the database the description is for
    // Rows may break it: it is disabled, or was added without checking the rows already there.
    bool RowsMayBreakIt = false;

    bool operator==(const TCheckConstraint&) const = default;
};

class TTableInfo : public TObject {
    ZANDOLIN_CLASS(TTableInfo)
public:
    TTableInfo() = default;
    TTableInfo(std::string_view schemaName, std::string_view tableName);

    std::string SchemaName;
    std::string TableName;
    TStringList FieldNames;    // column names in table order
    TStringList FieldTypes;    // column = type text, e.g. varchar(50)
    TStringList NotNulls;      // column = "-1" when NOT NULL, else "0"
    TStringList PrimaryKeys;   // column = a true text ("-1" or the key position) for key columns
    TStringList Identities;    // column = "-1" for identity / auto-increment columns
    TStringList DefaultValues; // column = default value text
    // column = "-1" when its default is an SQL expression of the destination database, to be
    // written as it is (e.g. (datetime('now','localtime'))); any other default is a literal value.
    TStringList DefaultExpressions;
    TStringList IndexFields; // index name = its columns joined by "," in index order
    TStringList IndexKinds;  // index name = "UNIQUE" or "NON_UNIQUE" (column names may carry "No")
    // index name = one flag per column of IndexFields, "1" for a descending one ("0,1"); an index
    // without an entry is ascending throughout.
    TStringList IndexDescending;
    std::vector<TForeignKey> ForeignKeys;
    // column = the expression the database computes the column's values by, in its dialect
    // (([Price]*[Qty]) of SQL Server, "Price" * "Qty" once mapped for SQLite).
    TStringList ComputedColumns;
    std::vector<TCheckConstraint> Checks;

    // Sets a column's default; a literal value clears a previous expression mark.
    void SetDefaultValue(std::string_view column, std::string_view value, bool isExpression = false);
    bool IsDefaultExpression(std::string_view column) const;
    bool IsPrimaryKey(std::string_view column) const { return ReadFlag(PrimaryKeys.Values(column)); }
    bool IsIdentity(std::string_view column) const { return ReadFlag(Identities.Values(column)); }
    bool IsNotNull(std::string_view column) const { return ReadFlag(NotNulls.Values(column)); }
    // The key columns in key order: by the key position where PrimaryKeys holds one, else in
    // column order.
    std::vector<std::string> KeyColumns() const;
    // Whether the index's column at `position` is descending.
    bool IsDescending(std::string_view index, size_t position) const;

    // A flag text read as a boolean: "-1", "1" and "True" are true; text that is not a boolean
    // reads as false.
    static bool ReadFlag(std::string_view text);
};

} // namespace zandolin
