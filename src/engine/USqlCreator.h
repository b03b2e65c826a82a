#pragma once
// Builds the SQL that puts rows into a destination table (insert, update or upsert with one
// parameter per write column, the statements that empty the table) and turns source value texts into
// what the destination takes: numbers in the form a column's first value showed, dates in the
// column's layout, and, for SQL script files, statements whose parameters are replaced by literals.
// Works from the destination's table structure and the dialect helper of its database.

#include "base/UObject.h"
#include "base/UStringList.h"
#include "formats/UDateFormatParser.h"
#include "formats/UNumberFormatParser.h"
#include "platform/uni/UFieldTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBHelper;
class TTableStruct;

class TSqlCreator : public TObject {
    ZANDOLIN_CLASS(TSqlCreator)
public:
    TSqlCreator();
    ~TSqlCreator() override;

    // Binds the builder to a destination (not owned) and creates the dialect helper of its database.
    void SetTableStruct(TTableStruct* tableStruct);
    TTableStruct* GetTableStruct() const { return TableStruct; }
    TDBHelper& GetDBHelper() const;

    // Recomputes parameter names, field classes and value expressions from the structure, and
    // forgets the number classes found so far.
    void Prepare();

    std::string GetQualifiedTableName() const;
    // The rows go into another table of the same columns than the structure's (a shadow that is
    // swapped in later); empty: into the structure's table.
    void SetWriteTable(std::string_view table) { WriteTable = table; }
    // The rows are written as this load type, found by this key (a refresh writes its changed rows
    // as an upsert by its own key), instead of the structure's, which others share; empty: the
    // structure's.
    void SetWriteAs(std::string_view loadType, std::string_view updateKey);
    // The load type the rows are written as.
    const std::string& GetLoadType() const;
    std::string QuoteName(std::string_view name) const;
    std::string GetTruncateStatement() const;
    std::string GetDeleteStatement() const;
    // The insert, update or upsert statements of the load type, run one after the other for each
    // row; after Prepare, which they do not repeat (it would forget the layouts learned so far). An
    // update or upsert whose key names a column that is not written is refused: it would change
    // every row for each source row.
    TStringList GetWriteStatements() const;
    // The same statements as one text, each ending with ";" and a line end but the last.
    std::string GetWriteStatement() const;
    // The write columns of the update key: one column name, or several separated by ","
    // ("OrderId,LineNo"); a name that is itself a write column is one column even with a ",".
    TStringList UpdateKeyColumns() const;

    // Per write column, by its position (valid after Prepare).
    int GetFieldCount() const { return static_cast<int>(Columns.size()); }
    const std::string& GetFieldName(int i) const { return Columns[i].Name; }
    const std::string& GetParamName(int i) const { return Columns[i].ParamName; }
    TFieldType GetFieldKind(int i) const { return Columns[i].Kind; }
    const std::string& GetDBType(int i) const { return Columns[i].DBType; }
    // The text that stands for NULL in the column; empty when none is set.
    const std::string& GetNullText(int i) const { return Columns[i].NullText; }
    // The column's null text, compared in any letter case.
    bool IsNullText(int i, std::string_view text) const;
    // Whether column i has a text that stands for NULL.
    bool HasNullText(int i) const;

    bool IsDateField(std::string_view name) const { return DateFields.Contains(name); }
    bool IsNumberField(std::string_view name) const { return NumberFields.Contains(name); }
    bool IsLobField(std::string_view name) const { return LobFields.Contains(name); }
    bool HasLobFields() const { return !LobFields.IsEmpty(); }
    // Some column has exactly this database type.
    bool HasFieldOfDBType(std::string_view type) const;
    bool IsNullValue(std::string_view name, std::string_view text) const;
    // Texts that stand for "no date": empty, "-", "null", "N/A", the zero dates and the day-zero
    // dates 1899-12-31 and 1900-01-01.
    static bool IsNullDate(std::string_view text);
    // True only for the null-date texts that are no real date, so a source that can say NULL keeps
    // its real 1899-12-31 and 1900-01-01 values.
    static bool IsNoDateText(std::string_view text);

    // The value in the column's date layout; empty stays empty. The result stays valid until the
    // next conversion.
    const std::string& ConvertDate(std::string_view name, std::string_view text);
    const std::string& ConvertDate(int i, std::string_view text);

    // The number in the column's class, found from the column's first value; target "DB" gives the
    // regional form for parameters, "SQL" the SQL form for literals. Raises EConvertError.
    std::string ParseNumber(int i, std::string_view text, std::string_view target);
    // The column's number class, classifying `text` when the column has none yet.
    TNumberFormat GetNumberFormat(int i, std::string_view text);
    const TNumberFormatParser& GetNumberParser() const { return *NumberParser; }

    // For file writers: date layouts and numeric columns from a sample of the source.
    void ReadSourceSample(const TSampleRows& rows);
    // Number columns of a structure without database metadata, from a name=field kind name list.
    void SetNumericFieldHints(const TStringList& kinds);

    // The statement with write column i's parameter replaced by the literal of `text`, for SQL
    // script files. Only whole parameter tokens outside quoted texts are replaced. The text "null"
    // stands for NULL here: the value comes from a source that cannot say NULL itself.
    std::string ReplaceParamByLiteral(std::string_view statement, int i, std::string_view text);
    // The same for a value of a source that marks NULL: only `isNull` (or the column's null text)
    // gives NULL, and a text "null" stays a text.
    virtual std::string ReplaceParamByLiteral(std::string_view statement, int i, std::string_view text,
                                              bool isNull);

private:
    struct TColumn {
        std::string Name;
        std::string ParamName;
        std::string ValueExpr;
        std::string DBType;
        std::string DateFormat;
        std::string NullText;
        TFieldType Kind = ftUnknown;
        TNumberFormat NumberFormat = TNumberFormat::nfUndefined;
    };

    const TStringList& WriteColumns() const;
    TTableStruct& Struct() const;
    const std::string& WriteTableName() const;
    std::string QualifiedWriteTable() const;
    void BuildColumns();
    std::string UniqueParamName(std::string_view fieldName) const;
    void ClassifyFields();
    bool HasFieldKinds() const;
    std::string ValueExpression(const TColumn& column) const;
    int WriteColumnIndex(std::string_view name) const;
    void CheckUpdateKey() const;
    std::string InsertStatement() const;
    std::string UpdateStatement() const;
    TStringList UpsertStatements() const;

    std::string NullLiteral(int i, std::string& expression) const;
    std::string DateLiteral(int i, std::string& expression, std::string_view text, bool sourceMarksNull);
    // sourceMarksNull: the value comes from a source that says NULL itself.
    std::string FillParam(std::string_view statement, int i, std::string_view text, bool isNull,
                          bool sourceMarksNull);
    std::string BooleanLiteral(int i, std::string_view text);
    std::string NumberLiteral(int i, std::string_view text);
    std::string TextLiteral(std::string_view text) const;

    TTableStruct* TableStruct = nullptr; // not owned
    std::string WriteTable;              // empty: the structure's table
    std::string WriteLoadType;           // empty: the structure's
    std::string WriteUpdateKey;
    std::unique_ptr<TDBHelper> DBHelper;
    std::vector<TColumn> Columns;
    bool Prepared = false;
    TStringList DateFields;
    TStringList NumberFields;
    TStringList LobFields;
    TStringList NumericFieldHints;
    std::unique_ptr<TNumberFormatParser> NumberParser;
};

} // namespace zandolin
