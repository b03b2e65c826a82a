/*
 * Turns a destination table structure into per-column parameter names, value expressions and field
 * classes, then builds insert, update or upsert statements from them and, for SQL scripts,
 * replaces each parameter with a literal made from a source text. SetTableStruct binds the
 * structure and creates the dialect helper. Prepare must run next, because the statements and
 * every method that takes a column index read the Columns it fills. Number classes are learned
 * from each column's first value and kept in Columns until the next Prepare. Literal building goes
 * through FillParam, then one kind-specific literal method, then ReplacePlaceholder, which skips
 * quoted texts and names.
 */
#include "engine/USqlCreator.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"
#include "engine/UTableStruct.h"
#include "formats/UValueTexts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>

namespace zandolin {
namespace {

// Compared exactly, so callers lower-case and trim the text first; "null" here matches only after
// that lowering.
constexpr std::array<std::string_view, 10> ExactNullDates = {"-",
                                                             "--",
                                                             "null",
                                                             "1899-12-31",
                                                             "1899-12-31 00:00:00",
                                                             "1900-01-01",
                                                             "1900-01-01 00:00:00",
                                                             "0000-00-00 00:00:00.0",
                                                             "00-00-0000",
                                                             "0/0/0 0:0:0.0"};

// Day-zero dates that are also real dates.
constexpr std::array<std::string_view, 4> RealNullDates = {"1899-12-31", "1899-12-31 00:00:00", "1900-01-01",
                                                           "1900-01-01 00:00:00"};

// The empty entry makes a blank or all-space number text NULL, because NumberLiteral trims it
// before the lookup.
constexpr std::array<std::string_view, 7> NullNumberWords = {"null", "n/a", "na", "nan", "-", "--", ""};

// A linear exact comparison against any array of string views; no case folding is done here.
bool IsOneOf(std::string_view text, const auto& words) {
    for (std::string_view word : words)
        if (text == word)
            return true;
    return false;
}

// Bytes of 0x80 and above count as name characters, so a UTF-8 encoded letter continues a
// parameter name instead of ending it.
bool IsParamNameChar(char c) {
    return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A plain SQL number: optional sign, digits with an optional fraction, an optional exponent.
bool IsSqlNumber(std::string_view text) {
    // Examples: "-1.5e3", "5." and ".5" pass; "." fails because no digit is counted; "1e" fails
    // because the exponent has no digits; "1x" fails because i stops short of the end.
    size_t i = 0;
    // Advances the shared index i over a run of digits and returns how many it passed.
    auto digits = [&] {
        size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t count = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        count += digits();
    }
    // Digits before and after the point are counted together, so either side alone is enough.
    if (count == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

// Values written into SQL text become one line; "'&" is how some sources escape an ampersand.
std::string FlattenValue(std::string_view text) {
    // Example: "a\r\nb" becomes "a  b", with one space for each line-break character.
    std::string value = ReplaceAll(text, "'&", "&");
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}

// Replaces the whole token `placeholder` wherever it stands outside quoted texts and quoted names,
// so neither a longer parameter name nor a literal put in before is touched.
std::string ReplacePlaceholder(std::string_view statement, std::string_view placeholder,
                               std::string_view literal) {
    std::string result;
    result.reserve(statement.size() + literal.size());
    // Holds the closing mark while inside a quoted text ('), a quoted name (") or a bracketed name
    // (]); zero outside them.
    char quote = 0;
    for (size_t i = 0; i < statement.size();) {
        char c = statement[i];
        if (quote) {
            if (c == quote)
                quote = 0; // a doubled quote closes and opens again
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (statement.substr(i).starts_with(placeholder)) {
            size_t end = i + placeholder.size();
            // A match followed by a name character is a longer parameter. For example, with ":Id",
            // the text ":IdX" is left alone, while ":Id," is replaced.
            if (end == statement.size() || !IsParamNameChar(statement[end])) {
                result += literal;
                i = end;
                continue;
            }
        }
        result += c;
        ++i;
    }
    return result;
}

} // namespace

// The destructor is defaulted here rather than in the header because the header only
// forward-declares TDBHelper, which unique_ptr needs complete to delete.
TSqlCreator::TSqlCreator() : NumberParser(std::make_unique<TNumberFormatParser>()) {}

TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* tableStruct) {
    TableStruct = tableStruct;
    // Columns from a previous structure are dropped and Prepared is reset, so statements cannot be
    // built from stale columns before Prepare runs again.
    Columns.clear();
    Prepared = false;
    // With no structure there is no helper, and GetDBHelper then throws instead of returning a
    // null reference.
    DBHelper = tableStruct ? TDBObjectFactory::CreateDBHelper(tableStruct->GetDatabaseType()) : nullptr;
}

TTableStruct& TSqlCreator::Struct() const {
    if (!TableStruct)
        throw Exception("TSqlCreator: no table structure is set");
    return *TableStruct;
}

TDBHelper& TSqlCreator::GetDBHelper() const {
    if (!DBHelper)
        throw Exception("TSqlCreator: no table structure is set");
    return *DBHelper;
}

const TStringList& TSqlCreator::WriteColumns() const {
    return Struct().GetSelectedColumns();
}

void TSqlCreator::Prepare() {
    // Order matters: ClassifyFields must run before ValueExpression, which asks IsLobField.
    // Rebuilding Columns also resets each NumberFormat to nfUndefined.
    Struct().GetDateParser().ClearLayoutCaches();
    BuildColumns();
    ClassifyFields();
    for (TColumn& column : Columns)
        column.ValueExpr = ValueExpression(column);
    Prepared = true;
}

void TSqlCreator::BuildColumns() {
    const TTableStruct& table = Struct();
    // Cleared first because UniqueParamName checks candidates against the columns added so far in
    // this run.
    Columns.clear();
    Columns.reserve(WriteColumns().Count());
    for (const std::string& name : WriteColumns()) {
        TColumn column;
        column.Name = name;
        column.ParamName = UniqueParamName(name);
        column.Kind = table.GetFieldKind(name);
        column.DBType = table.GetDBType(name);
        column.DateFormat = table.GetDateFormat(name);
        column.NullText = table.GetNullValue(name);
        Columns.push_back(std::move(column));
    }
}

// A name taken already gets "_" and a three-digit counter after its first 26 characters; a name
// that carries a counter there already gets the next one.
std::string TSqlCreator::UniqueParamName(std::string_view fieldName) const {
    auto taken = [&](std::string_view name) {
        for (const TColumn& column : Columns)
            if (SameText(column.ParamName, name))
                return true;
        return false;
    };
    std::string name = MakeParamName(fieldName);
    while (taken(name)) {
        // Example with a 30-character name: the first pass keeps 26 characters and appends "_001".
        // If that is taken too, rest is "_001", so the counter read from it gives "_002". Each
        // pass changes the name, so the loop moves on to a new candidate.
        std::string_view kept = Utf8Left(name, 26);
        std::string_view rest = std::string_view(name).substr(kept.size());
        int counter = 1;
        if (rest.size() > 1 && rest[0] == '_' && std::isdigit(static_cast<unsigned char>(rest[1])))
            counter = StrToIntDef(rest.substr(1, rest.find_first_not_of("0123456789", 1) - 1), 0) + 1;
        name = fmt::format("{}_{:03}", kept, counter);
    }
    return name;
}

bool TSqlCreator::HasFieldKinds() const {
    for (const TColumn& column : Columns)
        if (column.Kind != ftUnknown)
            return true;
    return false;
}

void TSqlCreator::ClassifyFields() {
    DateFields.Clear();
    NumberFields.Clear();
    LobFields.Clear();
    // Without any known field kind, the classes come from the structure's date layouts (the names
    // of its name=value list) and from the numeric hints, or the structure's numeric columns when
    // there are no hints; no column is marked LOB then.
    if (!HasFieldKinds()) {
        const TStringList& layouts = Struct().GetDateFormats();
        for (int i = 0; i < layouts.Count(); ++i)
            DateFields.Add(layouts.Names(i));
        NumberFields = NumericFieldHints.IsEmpty() ? Struct().GetNumericColumns() : NumericFieldHints;
        return;
    }
    for (const TColumn& column : Columns) {
        // A column falls into at most one class, with date checked first.
        if (IsDateTimeFieldKind(column.Kind))
            DateFields.Add(column.Name);
        else if (IsNumericFieldKind(column.Kind))
            NumberFields.Add(column.Name);
        else if (IsBinaryLargeFieldKind(column.Kind) || IsTextLargeFieldKind(column.Kind))
            LobFields.Add(column.Name);
    }
}

std::string TSqlCreator::ValueExpression(const TColumn& column) const {
    // Without a database type the bare parameter is the expression. The helper forms are used only
    // when a type is known, and LOB columns get the second form.
    if (column.DBType.empty())
        return ":" + column.ParamName;
    if (IsLobField(column.Name))
        return DBHelper->GetParamExpression2(column.ParamName, column.DBType);
    return DBHelper->GetParamExpression(column.ParamName, column.DBType);
}

std::string TSqlCreator::GetQualifiedTableName() const {
    return GetDBHelper().QualifyName(Struct().Schema, Struct().TableName);
}

const std::string& TSqlCreator::WriteTableName() const {
    return WriteTable.empty() ? Struct().TableName : WriteTable;
}

std::string TSqlCreator::QualifiedWriteTable() const {
    return GetDBHelper().QualifyName(Struct().Schema, WriteTableName());
}

std::string TSqlCreator::QuoteName(std::string_view name) const {
    return GetDBHelper().QuoteIdentifier(name);
}

std::string TSqlCreator::GetTruncateStatement() const {
    // Uses the structure's own table, not the table set by SetWriteTable.
    return "truncate table " + GetQualifiedTableName();
}

std::string TSqlCreator::GetDeleteStatement() const {
    return "delete from " + GetQualifiedTableName();
}

void TSqlCreator::SetWriteAs(std::string_view loadType, std::string_view updateKey) {
    WriteLoadType = loadType;
    WriteUpdateKey = updateKey;
}

const std::string& TSqlCreator::GetLoadType() const {
    // Any non-empty override wins, even when the structure names another load type.
    return WriteLoadType.empty() ? Struct().LoadType : WriteLoadType;
}

TStringList TSqlCreator::GetWriteStatements() const {
    if (!Prepared)
        throw Exception("TSqlCreator: the write statements are asked for before Prepare");
    // Compared lower-cased; every load type other than update and upsert, including an empty one,
    // yields a single insert.
    std::string loadType = LowerCase(GetLoadType());
    if (loadType == "update") {
        CheckUpdateKey();
        return {UpdateStatement()};
    }
    if (loadType == "upsert") {
        CheckUpdateKey();
        return UpsertStatements();
    }
    return {InsertStatement()};
}

std::string TSqlCreator::GetWriteStatement() const {
    std::string text;
    for (const std::string& statement : GetWriteStatements())
        text += (text.empty() ? "" : ";\r\n") + statement;
    return text;
}

// The last write column of that name; -1 when none is.
int TSqlCreator::WriteColumnIndex(std::string_view name) const {
    int found = -1;
    // Every column is scanned, so a name that appears twice resolves to its later position.
    for (int i = 0; i < GetFieldCount(); ++i)
        if (SameText(Columns[i].Name, name))
            found = i;
    return found;
}

namespace {

// The names of a key list, separated by ",": a name wholly in brackets or double quotation marks
// ([Order Id], "Line, Part") is taken without them and may hold a comma ("]]" or "\"\"" inside
// stands for one mark).
TStringList SplitKeyNames(std::string_view key) {
    TStringList names;
    std::string name;
    char close = 0;
    const auto add = [&] {
        // Empty pieces are dropped, so "a,,b" gives two names.
        if (!Trim(name).empty())
            names.Add(Trim(name));
        name.clear();
    };
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // A doubled closing mark inside a quoted name adds one mark: "[a]]b]" gives "a]b".
        if (close != 0 && c == close && i + 1 < key.size() && key[i + 1] == close)
            name += key[++i];
        else if (close != 0 && c == close)
            close = 0;
        else if (close != 0)
            name += c;
        else if ((c == '[' || c == '"') && Trim(name).empty())
            close = c == '[' ? ']' : '"';
        else if (c == ',')
            add();
        else
            name += c;
    }
    add();
    return names;
}

} // namespace

TStringList TSqlCreator::UpdateKeyColumns() const {
    // The key override follows the load-type override, so SetWriteAs with a load type and an empty
    // key yields no key, even when the structure has one.
    const std::string key = Trim(WriteLoadType.empty() ? Struct().UpdateKey : WriteUpdateKey);
    TStringList columns;
    if (key.empty())
        return columns;
    // The whole trimmed key is tried as one column first, so a written column named "A,B" is not
    // split.
    if (WriteColumnIndex(key) >= 0) {
        columns.Add(key);
        return columns;
    }
    return SplitKeyNames(key);
}

void TSqlCreator::CheckUpdateKey() const {
    const TStringList keys = UpdateKeyColumns();
    if (keys.IsEmpty())
        throw Exception("No update key is set for table " + GetQualifiedTableName() +
                        "; without one every row would be changed.");
    for (const std::string& key : keys)
        if (WriteColumnIndex(key) < 0)
            throw Exception("The update key " + key + " is not among the columns written to table " +
                            GetQualifiedTableName() + "; without it every row would be changed.");
}

std::string TSqlCreator::InsertStatement() const {
    std::string names, values;
    for (const TColumn& column : Columns) {
        // Names are quoted through the dialect helper in write-column order. The values use the
        // expressions built by Prepare in the same order, so names and values stay paired by
        // position.
        names += (names.empty() ? "" : ",") + QuoteName(column.Name);
        values += (values.empty() ? "" : ",") + column.ValueExpr;
    }
    return "insert into " + QualifiedWriteTable() + " (" + names + ") " + "\r\n" + "  values (" + values +
           ") ";
}

std::string TSqlCreator::UpdateStatement() const {
    const TStringList keys = UpdateKeyColumns();
    std::string assignments, where;
    std::string firstKey;
    for (int i = 0; i < GetFieldCount(); ++i) {
        std::string assignment = QuoteName(Columns[i].Name) + "=" + Columns[i].ValueExpr;
        // A column is a key when any key name resolves to its position, so a key given twice still
        // marks one column.
        const bool isKey = std::any_of(keys.begin(), keys.end(),
                                       [&](const std::string& key) { return WriteColumnIndex(key) == i; });
        if (!isKey) {
            assignments += assignment + ",";
            continue;
        }
        where += (where.empty() ? "where " : "and ") +
                 GetDBHelper().KeyEquals(QuoteName(Columns[i].Name), Columns[i].ValueExpr) + " ";
        if (firstKey.empty())
            firstKey = assignment;
    }
    if (assignments.ends_with(','))
        assignments.pop_back();
    // Only key columns written: the row stays as it is, and the statement must still be one.
    if (assignments.empty())
        assignments = firstKey;
    return "update " + QualifiedWriteTable() + " set " + assignments + "\r\n" + where;
}

// The value expressions are passed in write-column order, parallel to WriteColumns, with the key
// columns from UpdateKeyColumns.
TStringList TSqlCreator::UpsertStatements() const {
    TStringList values;
    for (const TColumn& column : Columns)
        values.Add(column.ValueExpr);
    return GetDBHelper().GetUpsertStatements(Struct().Schema, WriteTableName(), values, WriteColumns(),
                                             UpdateKeyColumns());
}

bool TSqlCreator::IsNullText(int i, std::string_view text) const {
    const std::string& nullText = Columns[i].NullText;
    // An empty null text never matches, so an empty value is not turned into NULL by this rule.
    return !nullText.empty() && SameText(nullText, text);
}

bool TSqlCreator::HasNullText(int i) const {
    return !Columns[i].NullText.empty();
}

bool TSqlCreator::HasFieldOfDBType(std::string_view type) const {
    const TStringList& types = Struct().GetDBTypes();
    // Compares the values of the structure's name=type list exactly, without regard to which
    // columns are written.
    for (int i = 0; i < types.Count(); ++i)
        if (types.ValueFromIndex(i) == type)
            return true;
    return false;
}

bool TSqlCreator::IsNullValue(std::string_view name, std::string_view text) const {
    // Reads the structure on each call rather than Columns, so it works before Prepare.
    std::string nullText = Struct().GetNullValue(name);
    return !nullText.empty() && SameText(nullText, text);
}

bool TSqlCreator::IsNullDate(std::string_view text) {
    return text.empty() || SameText(text, "N/A") || IsOneOf(text, ExactNullDates);
}

bool TSqlCreator::IsNoDateText(std::string_view text) {
    return IsNullDate(text) && !IsOneOf(text, RealNullDates);
}

const std::string& TSqlCreator::ConvertDate(std::string_view name, std::string_view text) {
    return Struct().GetDateParser().Normalize(text, Struct().GetDateFormat(name));
}

const std::string& TSqlCreator::ConvertDate(int i, std::string_view text) {
    return Struct().GetDateParser().Normalize(text, Columns[i].DateFormat);
}

TNumberFormat TSqlCreator::GetNumberFormat(int i, std::string_view text) {
    TColumn& column = Columns[i];
    // The first text seen for a column fixes its class until Prepare rebuilds Columns. The class
    // is logged only when it is first set.
    if (column.NumberFormat == TNumberFormat::nfUndefined) {
        column.NumberFormat = NumberParser->Classify(text);
        TLog::GetLogger().Debug("In TSqlCreator.ParseNumber, {} => {}", column.Name,
                                NumberFormatName(column.NumberFormat));
    }
    return column.NumberFormat;
}

std::string TSqlCreator::ParseNumber(int i, std::string_view text, std::string_view target) {
    return NumberParser->Rewrite(text, GetNumberFormat(i, text), target);
}

void TSqlCreator::ReadSourceSample(const TSampleRows& rows) {
    Struct().ReadSourceSampleForToFile(rows);
    DateFields.Clear();
    const TStringList& layouts = Struct().GetDateFormats();
    for (int i = 0; i < layouts.Count(); ++i)
        DateFields.Add(layouts.Names(i));
}

void TSqlCreator::SetNumericFieldHints(const TStringList& kinds) {
    NumericFieldHints.Clear();
    for (int i = 0; i < kinds.Count(); ++i) {
        std::optional<TFieldType> kind = FieldTypeFromName(kinds.ValueFromIndex(i));
        if (kind && IsNumericFieldKind(*kind))
            NumericFieldHints.Add(kinds.Names(i));
    }
}

std::string TSqlCreator::ReplaceParamByLiteral(std::string_view statement, int i, std::string_view text) {
    // Only the exact lower-case "null" means NULL here; "NULL" goes on to the column's own rules.
    return FillParam(statement, i, text, text == "null", false);
}

std::string TSqlCreator::ReplaceParamByLiteral(std::string_view statement, int i, std::string_view text,
                                               bool isNull) {
    return FillParam(statement, i, text, isNull, true);
}

std::string TSqlCreator::FillParam(std::string_view statement, int i, std::string_view text, bool isNull,
                                   bool sourceMarksNull) {
    // at() throws on an index outside the write columns instead of reading past them.
    const TColumn& column = Columns.at(i);
    std::string placeholder = ":" + column.ParamName;
    std::string literal;
    // The checks run in a fixed order: explicit or column null text, then date, boolean, number,
    // and text last. A column in both the date and number classes is therefore written as a date.
    if (isNull || IsNullValue(column.Name, text))
        literal = NullLiteral(i, placeholder);
    else if (IsDateField(column.Name))
        literal = DateLiteral(i, placeholder, text, sourceMarksNull);
    else if (column.Kind == ftBoolean)
        literal = BooleanLiteral(i, text);
    else if (IsNumberField(column.Name))
        literal = NumberLiteral(i, text);
    else
        literal = TextLiteral(text);
    // placeholder may have been widened to the column's whole value expression by NullLiteral or
    // DateLiteral.
    return ReplacePlaceholder(statement, placeholder, literal);
}

// A NULL date replaces the whole value expression, so no conversion function gets a NULL.
std::string TSqlCreator::NullLiteral(int i, std::string& expression) const {
    if (IsDateField(Columns[i].Name))
        expression = Columns[i].ValueExpr;
    return "null";
}

// A null-like date replaces the whole value expression, so no conversion function gets a NULL. As
// the database writer does, a source that says NULL itself keeps its real day-zero dates.
std::string TSqlCreator::DateLiteral(int i, std::string& expression, std::string_view text,
                                     bool sourceMarksNull) {
    // The value is escaped before both the null check and the conversion, and the check uses a
    // trimmed, lower-cased copy.
    std::string value = GetDBHelper().EscapeString(FlattenValue(text));
    const std::string lower = LowerCase(TrimView(value));
    // Example: "1900-01-01" becomes NULL from a file source, but stays a date from a source that
    // marks NULL itself.
    if (sourceMarksNull ? IsNoDateText(lower) : IsNullDate(lower)) {
        expression = Columns[i].ValueExpr;
        return "null";
    }
    return "'" + ConvertDate(i, value) + "'";
}

// Read as the writer reads a boolean: by its word first, so a "True" after a first "1" is no number.
std::string TSqlCreator::BooleanLiteral(int i, std::string_view text) {
    // Only an empty text or the exact lower-case "null" becomes NULL here.
    if (text.empty() || text == "null")
        return "null";
    // A word that BooleanOfWord recognizes is written as 1 or 0. Anything else must parse to a
    // whole 64-bit number and is written as that number.
    if (std::optional<bool> value = BooleanOfWord(TrimView(text)))
        return *value ? "1" : "0";
    std::string number = ParseNumber(i, text, "SQL");
    std::optional<int64_t> value = TryStrToInt64(number);
    if (!value)
        throw EConvertError("'" + number + "' is not a valid integer value");
    return std::to_string(*value);
}

// The parsed number goes into SQL text as it is, so anything but a plain number is refused.
std::string TSqlCreator::NumberLiteral(int i, std::string_view text) {
    std::string value = FlattenValue(text);
    std::string lower = LowerCase(TrimView(value));
    // The null check below still uses the whole lowered text, while parsing uses the part
    // InsideBrackets returns.
    if (lower.find('(') != std::string::npos)
        value = InsideBrackets(lower);
    // Example: "  N/A " lowers and trims to "n/a" and becomes NULL.
    if (IsOneOf(lower, NullNumberWords))
        return "null";
    std::string number = ParseNumber(i, value, "SQL");
    // The error quotes the original text rather than the parsed form.
    if (!IsSqlNumber(number))
        throw EConvertError("'" + std::string(text) + "' is not a valid number");
    return number;
}

std::string TSqlCreator::TextLiteral(std::string_view text) const {
    // Reduces "'&" to "&", has the dialect helper escape the rest, then wraps the result in single
    // quotes; line breaks are not flattened here.
    return "'" + GetDBHelper().EscapeString(ReplaceAll(text, "'&", "&")) + "'";
}

} // namespace zandolin
