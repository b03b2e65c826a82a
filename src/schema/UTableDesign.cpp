/*
 * Holds the rows of a table design and converts between them and a TTableInfo description. Filling
 * clears the rows, cleans each column name through the creator, makes it unique with a numbered
 * suffix and records name=type in DetectedTypes so a type mode can restore it later. Validate
 * checks the table name, then the columns, then the indexes, and stops at the first problem.
 * Gather writes the trimmed rows into a new description as name=value entries. RequireCreator
 * throws when no creator is set, and the other uses of Creator run only after such a check.
 */
#include "schema/UTableDesign.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"

#include <algorithm>
#include <regex>

namespace zandolin {

namespace {

std::string Flag(bool value) {
    // Flags are written as "-1" for true and "0" for false.
    return value ? "-1" : "0";
}

// The counter that follows a cut-off rest ending in "_<n>": n + 1; else 1.
int NextCounter(std::string_view rest) {
    // regex_search finds the first "_digits" anywhere in the rest, not only at its end; for the
    // rest "_007" the result is 8.
    static const std::regex numbered("_([0-9]+)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(rest.begin(), rest.end(), match, numbered))
        return 1;
    return StrToIntDef(match[1].str(), 0) + 1;
}

// "a, b" -> "a,b": the creator looks the columns up by their exact names.
std::string IndexColumnList(std::string_view columns) {
    // Entries are trimmed and empty ones dropped: " a, ,b " becomes "a,b".
    std::string list;
    for (const std::string& column : SplitText(columns, ','))
        if (std::string name = Trim(column); !name.empty())
            list += (list.empty() ? "" : ",") + name;
    return list;
}

template <class T> int InsertRow(std::vector<T>& rows, int row) {
    // The row is clamped before the +1: with 3 rows, row 7 becomes 2 and the new row goes at 3,
    // the end; row -1 becomes 0 and the new row goes at 1.
    const int at = rows.empty() ? 0 : std::clamp(row, 0, static_cast<int>(rows.size()) - 1) + 1;
    rows.insert(rows.begin() + at, T{});
    return at;
}

template <class T> void DeleteRow(std::vector<T>& rows, int row) {
    // A row out of range is ignored.
    if (row >= 0 && row < static_cast<int>(rows.size()))
        rows.erase(rows.begin() + row);
}

TDesignProblem Problem(TDesignProblem::TPlace place, int row, TDesignProblem::TCell cell,
                       std::string message) {
    return {place, row, cell, std::move(message)};
}

} // namespace

TTableCreator& TTableDesign::RequireCreator() const {
    if (Creator == nullptr)
        throw Exception("TTableDesign: no table creator");
    return *Creator;
}

void TTableDesign::Clear() {
    Columns.clear();
    Indexes.clear();
    ForeignKeys.clear();
    DetectedTypes.Clear();
}

bool TTableDesign::ColumnNameTaken(std::string_view name) const {
    // The comparison is exact and case-sensitive, against the rows filled so far.
    return std::any_of(Columns.begin(), Columns.end(),
                       [&](const TColumnDesign& c) { return c.Name == name; });
}

std::string TTableDesign::UniqueColumnName(std::string_view name) const {
    std::string unique = RequireCreator().CleanFieldName(name);
    // The cut leaves room for "_" and three digits. With a limit of 10, a taken "abcdefghij" is
    // cut to "abcdef", the rest "ghij" gives 1, so the name becomes "abcdef_001"; if that is also
    // taken, the rest "_001" gives "abcdef_002".
    const size_t kept = static_cast<size_t>(std::max(Creator->GetMaxFieldNameLength() - 4, 0));
    while (ColumnNameTaken(unique)) {
        const std::string cut(Utf8Left(unique, kept));
        const int counter = NextCounter(std::string_view(unique).substr(cut.size()));
        unique = cut + "_" + PadLeft(std::to_string(counter), 3, '0');
    }
    return unique;
}

void TTableDesign::AddFilledColumn(std::string_view name, std::string_view type) {
    TColumnDesign column;
    column.Name = UniqueColumnName(name);
    // Creator is already checked here by UniqueColumnName.
    column.FieldType = type.empty() ? Creator->GetDefaultFieldType() : std::string(type);
    // The detected type is keyed by the unique name, which is the name ApplyFieldTypeMode looks
    // up.
    DetectedTypes.Add(column.Name + "=" + column.FieldType);
    Columns.push_back(std::move(column));
}

void TTableDesign::FillFromColumns(const TStringList& columns) {
    Clear();
    for (int i = 0; i < columns.Count(); ++i) {
        // An entry without "=" is a bare column name with no type.
        const bool hasType = columns[i].find('=') != std::string::npos;
        AddFilledColumn(hasType ? columns.Names(i) : columns[i], hasType ? columns.ValueFromIndex(i) : "");
    }
}

void TTableDesign::FillFromTableInfo(const TTableInfo& info) {
    Clear();
    for (const std::string& field : info.FieldNames) {
        // The type and default are read by the description's name, because the row's name may have
        // been cleaned or numbered; Columns.back() is the row just added.
        AddFilledColumn(field, info.FieldTypes.Values(field));
        TColumnDesign& column = Columns.back();
        column.DefaultValue = info.DefaultValues.Values(field);
        column.NotNull = info.IsNotNull(field);
        column.PrimaryKey = info.IsPrimaryKey(field);
        column.Identity = info.IsIdentity(field);
        // Keeping a copy of the expression lets Gather tell whether the user left the default
        // unchanged.
        if (info.IsDefaultExpression(field))
            column.ExpressionDefault = column.DefaultValue;
    }
    // A description without fields leaves keys and indexes empty too.
    if (Columns.empty())
        return;
    for (const TForeignKey& key : info.ForeignKeys)
        ForeignKeys.push_back(DesignedKey(key, info));
    for (int i = 0; i < info.IndexFields.Count(); ++i) {
        const std::string name = info.IndexFields.Names(i);
        // Index columns pass through AdjustName, the index name does not; any kind other than
        // UNIQUE (compared case-insensitively) becomes NON_UNIQUE.
        Indexes.push_back({name, Creator->AdjustName(info.IndexFields.ValueFromIndex(i)),
                           SameText(info.IndexKinds.Values(name), UniqueKind) ? std::string(UniqueKind)
                                                                              : std::string(NonUniqueKind)});
    }
}

// The design's rows follow the description's columns one by one.
TForeignKey TTableDesign::DesignedKey(TForeignKey key, const TTableInfo& info) const {
    // The match is by position: the description's field index is the row filled from that field. A
    // column that is not among the field names stays as it is.
    for (std::string& column : key.Columns) {
        const int row = info.FieldNames.IndexOf(column);
        if (row >= 0 && row < static_cast<int>(Columns.size()))
            column = Columns[static_cast<size_t>(row)].Name;
    }
    return key;
}

void TTableDesign::ApplyFieldTypeMode(std::string_view mode) {
    for (TColumnDesign& column : Columns)
        column.FieldType = mode == AutoDetect ? DetectedType(column.Name) : std::string(mode);
}

void TTableDesign::SetNotNull(int row, bool notNull) {
    // at() throws for a row out of range.
    TColumnDesign& column = Columns.at(static_cast<size_t>(row));
    column.NotNull = notNull;
    if (!notNull)
        column.PrimaryKey = column.Identity = false;
}

int TTableDesign::InsertColumn(int row) {
    return InsertRow(Columns, row);
}

int TTableDesign::InsertIndex(int row) {
    return InsertRow(Indexes, row);
}

void TTableDesign::DeleteColumn(int row) {
    DeleteRow(Columns, row);
}

void TTableDesign::DeleteIndex(int row) {
    DeleteRow(Indexes, row);
}

std::optional<TDesignProblem> TTableDesign::Validate(std::string_view tableName) {
    const std::string table = Trim(tableName);
    // The blank-name check comes before the creator's check, so a missing creator is not reported
    // for an empty name.
    if (table.empty())
        return Problem(TDesignProblem::dpTableName, -1, TDesignProblem::dcName, "Please input Table Name");
    if (std::string message = RequireCreator().CheckTableName(table); !message.empty())
        return Problem(TDesignProblem::dpTableName, -1, TDesignProblem::dcName, message);
    if (Columns.empty())
        return Problem(TDesignProblem::dpColumns, -1, TDesignProblem::dcName, "No Field, Please add");
    for (int row = 0; row < static_cast<int>(Columns.size()); ++row)
        if (auto problem = ValidateColumn(row))
            return problem;
    for (int row = 0; row < static_cast<int>(Indexes.size()); ++row)
        if (auto problem = ValidateIndex(row))
            return problem;
    return std::nullopt;
}

std::optional<TDesignProblem> TTableDesign::ValidateColumn(int row) {
    TColumnDesign& column = Columns[static_cast<size_t>(row)];
    const std::string r = std::to_string(row + 1);
    const std::string name = Trim(column.Name);
    const std::string type = Trim(column.FieldType);
    auto problem = [&](TDesignProblem::TCell cell, std::string message) {
        return Problem(TDesignProblem::dpColumns, row, cell, std::move(message));
    };
    if (name.empty())
        return problem(TDesignProblem::dcName, "Please input Field Name, Row: " + r);
    if (std::string message = Creator->CheckFieldName(name); !message.empty())
        return problem(TDesignProblem::dcName, message + " Row: " + r);
    if (type.empty())
        return problem(TDesignProblem::dcType, "Please select Data Type, Row: " + r);
    // This is why Validate is not const: the key is cleared as the problem is reported, so the
    // next Validate passes this row's check.
    if (column.PrimaryKey && Creator->GetUnkeyableTypes().Contains(type)) {
        column.PrimaryKey = false;
        return problem(TDesignProblem::dcOther, "can not set primary key to data type " + type);
    }
    // Names are compared trimmed and case-sensitively, and the first earlier duplicate is
    // reported.
    for (int earlier = 0; earlier < row; ++earlier)
        if (Trim(Columns[static_cast<size_t>(earlier)].Name) == name)
            return problem(TDesignProblem::dcName, "Duplicate column name \"" + name + "\" at row " +
                                                       std::to_string(earlier + 1) + " and row " + r);
    return std::nullopt;
}

std::optional<TDesignProblem> TTableDesign::ValidateIndex(int row) const {
    const TIndexDesign& index = Indexes[static_cast<size_t>(row)];
    const std::string r = std::to_string(row + 1);
    const std::string name = Trim(index.Name);
    auto problem = [&](TDesignProblem::TCell cell, std::string message) {
        return Problem(TDesignProblem::dpIndexes, row, cell, std::move(message));
    };
    if (name.empty())
        return problem(TDesignProblem::dcName, "Please input Index Name, Row: " + r);
    if (std::string message = Creator->CheckIndexName(name); !message.empty())
        return problem(TDesignProblem::dcName, message + " Row: " + r);
    // Only emptiness is checked; the index's columns are not matched against the column rows here.
    if (Trim(index.Columns).empty())
        return problem(TDesignProblem::dcType, "Please input Columns, Row: " + r);
    for (int earlier = 0; earlier < row; ++earlier)
        if (Trim(Indexes[static_cast<size_t>(earlier)].Name) == name)
            return problem(TDesignProblem::dcName, "Duplicate index name \"" + name + "\" at row " +
                                                       std::to_string(earlier + 1) + " and row " + r);
    return std::nullopt;
}

std::unique_ptr<TTableInfo> TTableDesign::Gather(std::string_view schema, std::string_view tableName) const {
    auto info = std::make_unique<TTableInfo>(schema, Trim(tableName));
    for (const TColumnDesign& column : Columns) {
        const std::string name = Trim(column.Name);
        info->FieldNames.Add(name);
        info->FieldTypes.Add(name + "=" + Trim(column.FieldType));
        info->NotNulls.Add(name + "=" + Flag(column.NotNull));
        info->PrimaryKeys.Add(name + "=" + Flag(column.PrimaryKey));
        info->Identities.Add(name + "=" + Flag(column.Identity));
        const std::string defaultValue = Trim(column.DefaultValue);
        info->DefaultValues.Add(name + "=" + defaultValue);
        // The default stays an expression only while its trimmed text equals the trimmed
        // ExpressionDefault; an edited default is written as a literal, and an empty one is never
        // marked.
        if (!defaultValue.empty() && defaultValue == Trim(column.ExpressionDefault))
            info->DefaultExpressions.Add(name + "=-1");
    }
    for (const TIndexDesign& index : Indexes) {
        const std::string name = Trim(index.Name);
        info->IndexFields.Add(name + "=" + IndexColumnList(index.Columns));
        // Unlike filling, this comparison is exact, so "unique" in lower case is written as
        // NON_UNIQUE.
        info->IndexKinds.Add(name + "=" + std::string(index.Kind == UniqueKind ? UniqueKind : NonUniqueKind));
    }
    // The keys are copied as they are, including keys over columns that the rows no longer have.
    info->ForeignKeys = ForeignKeys;
    return info;
}

} // namespace zandolin
