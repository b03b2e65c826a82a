#pragma once
// The column structure of one side of a conversion item: every column, the columns that take part
// (in write order), their field kinds and database types, and per column the date layout and null
// text that the user chose or a sample of rows revealed. Source and destination models each own one;
// the statement builder reads the destination's. Every name lookup is hashed and ignores letter case.

#include "base/UException.h"
#include "base/UObject.h"
#include "base/UStringList.h"
#include "engine/ULoadSettings.h"
#include "formats/UDateFormatParser.h"
#include "platform/uni/UFieldTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zandolin {

// A sample that does not reach a structure's column.
class ETableStructError : public Exception {
public:
    using Exception::Exception;
};

// Field kind groups shared by the engine.
bool IsDateTimeFieldKind(TFieldType kind);    // date, time, date-time, time stamp (with offset)
bool IsNumericFieldKind(TFieldType kind);     // integers, float, currency, BCD, auto-increment
bool IsBinaryLargeFieldKind(TFieldType kind); // variable bytes, blob, graphic, Oracle blob
bool IsTextLargeFieldKind(TFieldType kind);   // memo, formatted memo, Oracle clob, wide memo

// A string list (plain or name=value) with a case-insensitive hash index over its names, rebuilt
// lazily after a change. Changes go through the methods here so the index stays right.
class TIndexedList {
public:
    const TStringList& List() const { return FList; }
    int Count() const { return FList.Count(); }
    bool IsEmpty() const { return FList.IsEmpty(); }
    void Clear();
    void Assign(const TStringList& list);
    void Add(std::string_view item);

    // For plain lists: the position of the item; -1 when absent.
    int IndexOf(std::string_view item) const;
    bool Contains(std::string_view item) const { return IndexOf(item) >= 0; }

    // For name=value lists: the position of the name, its value (empty when absent); an empty
    // value deletes the entry.
    int IndexOfName(std::string_view name) const;
    std::string Value(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    void SetValueFromIndex(int index, std::string_view value);

private:
    void EnsureIndex(bool byName) const;

    TStringList FList;
    mutable std::unordered_map<std::string, int> FIndex; // lower-case key -> first position
    mutable int FIndexedAs = 0;                          // 0 stale, 1 by item, 2 by name
};

class TTableStruct : public TObject {
    ZANDOLIN_CLASS(TTableStruct)
public:
    // Empty lists and a database-neutral date parser.
    TTableStruct();
    ~TTableStruct() override;

    // Empties schema, table name, update key, every list and the field kinds; the load type
    // becomes "Replace". The database type and its parser stay.
    virtual void Clear();

    // The provider name of the side's database ("SQL Server", "SQLite"); empty for none.
    const std::string& GetDatabaseType() const { return FDatabaseType; }
    // A new provider also replaces the date parser by the provider's own.
    void SetDatabaseType(std::string_view provider);
    TDateFormatParser& GetDateParser() const { return *FDateParser; }

    // All columns in column order.
    const TStringList& GetFieldNames() const { return FFieldNames.List(); }
    int IndexOfField(std::string_view name) const { return FFieldNames.IndexOf(name); }
    // Adds a column to the field names and the selected columns with its kind.
    void AddField(std::string_view name, TFieldType kind);

    // The columns that take part (the write columns), in order.
    const TStringList& GetSelectedColumns() const { return FSelectedColumns.List(); }
    void SetSelectedColumns(const TStringList& list) { FSelectedColumns.Assign(list); }
    int IndexOfSelected(std::string_view name) const { return FSelectedColumns.IndexOf(name); }

    // Field kind of a column; ftUnknown when the column has none.
    TFieldType GetFieldKind(std::string_view name) const;
    void SetFieldKind(std::string_view name, TFieldType kind);
    // Each selected column = the name of its field kind ("Id=ftInteger").
    TStringList FieldKindNames() const;
    bool IsDateColumn(std::string_view name) const { return IsDateTimeFieldKind(GetFieldKind(name)); }

    // name=database type of each column.
    const TStringList& GetDBTypes() const { return FDBTypes.List(); }
    void SetDBTypes(const TStringList& list) { FDBTypes.Assign(list); }
    std::string GetDBType(std::string_view name) const { return FDBTypes.Value(name); }
    // The database type of each selected column, in order; empty where none is known.
    std::vector<std::string> SelectedDBTypes() const;

    // name=date layout of the date columns; "Auto Detect" asks for detection from the sample.
    const TStringList& GetDateFormats() const { return FDateFormats.List(); }
    void SetDateFormats(const TStringList& list) { FDateFormats.Assign(list); }
    std::string GetDateFormat(std::string_view name) const { return FDateFormats.Value(name); }
    void SetDateFormat(std::string_view name, std::string_view layout) {
        FDateFormats.SetValue(name, layout);
    }
    // Some date layout asks for detection (any letter case).
    bool HasAutoDetect() const;

    // name=text that stands for NULL in the column.
    const TStringList& GetNullValues() const { return FNullValues.List(); }
    void SetNullValues(const TStringList& list) { FNullValues.Assign(list); }
    std::string GetNullValue(std::string_view name) const { return FNullValues.Value(name); }

    // The columns whose sample values all read as numbers.
    const TStringList& GetNumericColumns() const { return FNumericColumns.List(); }
    bool IsNumericColumn(std::string_view name) const { return FNumericColumns.Contains(name); }

    // Replaces each "Auto Detect" date layout by the layout the sample column shows.
    void ReadSourceSample(const TSampleRows& rows);
    // Date layouts and numeric columns for file destinations.
    void ReadSourceSampleForToFile(const TSampleRows& rows);
    // Field kinds for sources without types.
    void ReadSourceSampleForFieldTypes(const TSampleRows& rows);

    std::string Schema;
    std::string TableName;
    std::string LoadType = "Replace";
    std::string UpdateKey;
    TLoadSettings Load;

protected:
    // Forgets the names, selection and kinds (before a structure is read again).
    void ClearFields();

private:
    // Raises the sample error of `operation` when the column's position lies beyond the first row.
    static void CheckSampleIndex(std::string_view operation, std::string_view name, int index,
                                 const TSampleRows& rows);
    // A detector answer that names a date layout a file destination can use.
    static bool IsUsableRawLayout(std::string_view raw);
    TFieldType DetectFieldKind(const TSampleRows& rows, int index);

    std::string FDatabaseType;
    std::unique_ptr<TDateFormatParser> FDateParser;
    TIndexedList FFieldNames;
    TIndexedList FSelectedColumns;
    std::unordered_map<std::string, TFieldType> FFieldKinds; // lower-case name -> kind
    TIndexedList FDBTypes;
    TIndexedList FDateFormats;
    TIndexedList FNullValues;
    TIndexedList FNumericColumns;
};

// Decides whether a column takes dates and which layout its sample shows. The base matcher is
// disabled; the table form accepts the date-time columns of a table structure.
class TDateFormatMatcher : public TObject {
    ZANDOLIN_CLASS(TDateFormatMatcher)
public:
    virtual TDateFormatParser* Parser() const { return nullptr; }
    virtual std::string DetectColumn(int index, const TSampleRows& rows);
    virtual bool Enabled() const { return false; }
    virtual bool AcceptsColumn(std::string_view name) const;

    // The column's layout, or empty when the matcher is disabled, refuses the column or has no parser.
    std::string MatchColumn(std::string_view name, int index, const TSampleRows& rows);
    // The parser's layout choices; empty without a parser.
    std::vector<std::string> LayoutChoices() const;
};

class TTableDateFormatMatcher : public TDateFormatMatcher {
    ZANDOLIN_CLASS(TTableDateFormatMatcher)
public:
    explicit TTableDateFormatMatcher(const TTableStruct* tableStruct = nullptr) : FTableStruct(tableStruct) {}
    void SetTableStruct(const TTableStruct* tableStruct) { FTableStruct = tableStruct; }

    TDateFormatParser* Parser() const override;
    bool Enabled() const override { return true; }
    bool AcceptsColumn(std::string_view name) const override;

private:
    const TTableStruct* FTableStruct; // not owned
};

} // namespace zandolin
