#pragma once
// The content of the Create Table dialog without its controls: the column and index rows the user
// edits, filled from a column list or an existing table's description, checked before creation and
// gathered into the description that the table creator builds its statements from.

#include "base/UStringList.h"
#include "schema/UTableInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TTableCreator;

struct TColumnDesign {
    std::string Name;
    std::string FieldType;
    std::string DefaultValue;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool Identity = false;
    // The default as the source gave it when it is an expression of this database (not a literal);
    // it stays an expression as long as the user leaves the default as it is.
    std::string ExpressionDefault;
};

struct TIndexDesign {
    std::string Name;
    std::string Columns; // as the user types them: a,b
    std::string Kind = "UNIQUE";
};

// The first thing that keeps the design from being created, and where to put the focus.
struct TDesignProblem {
    enum TPlace { dpTableName, dpColumns, dpIndexes };
    enum TCell { dcName, dcType, dcOther };
    TPlace Place = dpTableName;
    int Row = -1; // 0-based row of the grid; -1 for the table name or the grid as a whole
    TCell Cell = dcName;
    std::string Message;
};

class TTableDesign {
public:
    static constexpr std::string_view AutoDetect = "Auto Detect";
    static constexpr std::string_view UniqueKind = "UNIQUE";
    static constexpr std::string_view NonUniqueKind = "NON_UNIQUE";

    // The creator (not owned) cleans names and gives the default type and the unkeyable types.
    void SetTableCreator(TTableCreator* creator) { Creator = creator; }
    TTableCreator* GetTableCreator() const { return Creator; }

    void Clear();
    // columns: name=type entries; a column without a type gets the creator's default type.
    void FillFromColumns(const TStringList& columns);
    // Columns, flags, defaults and indexes of a description (the table name is the caller's).
    void FillFromTableInfo(const TTableInfo& info);
    // "Auto Detect" gives every column back the type it was filled with; any other mode is a type
    // that every column takes.
    void ApplyFieldTypeMode(std::string_view mode);
    // A column that may hold NULL can be neither key nor auto-increment.
    void SetNotNull(int row, bool notNull);

    // An empty row after `row`, or at the top when there are no rows; a row beyond the last counts
    // as the last. Returns the new row's index.
    int InsertColumn(int row);
    int InsertIndex(int row);
    void DeleteColumn(int row);
    void DeleteIndex(int row);

    // The checks before creation, in the order the user meets them. A key on an unkeyable type is
    // taken off the row as it is reported.
    std::optional<TDesignProblem> Validate(std::string_view tableName);
    // The description the creator builds its statements from (names, types, defaults trimmed).
    std::unique_ptr<TTableInfo> Gather(std::string_view schema, std::string_view tableName) const;

    // The type a column had when the design was filled (looked up by its name).
    std::string DetectedType(std::string_view name) const { return DetectedTypes.Values(name); }

    std::vector<TColumnDesign> Columns;
    std::vector<TIndexDesign> Indexes;
    // Shown, not edited: the keys of the filled description, over the columns as the design names
    // them. A key over a column the design no longer has is not created.
    std::vector<TForeignKey> ForeignKeys;

private:
    // The cleaned name, made unique among the rows filled before it.
    std::string UniqueColumnName(std::string_view name) const;
    bool ColumnNameTaken(std::string_view name) const;
    void AddFilledColumn(std::string_view name, std::string_view type);
    // The key over the design's names of the description's columns.
    TForeignKey DesignedKey(TForeignKey key, const TTableInfo& info) const;
    std::optional<TDesignProblem> ValidateColumn(int row);
    std::optional<TDesignProblem> ValidateIndex(int row) const;
    TTableCreator& RequireCreator() const;

    TTableCreator* Creator = nullptr;
    TStringList DetectedTypes; // name=type as filled
};

} // namespace zandolin
