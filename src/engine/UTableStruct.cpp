/*
 * Implements the field kind groups, a string list with a lower-case hash index, and the
 * sample-driven detection of a table structure. Each change to a TIndexedList marks its index
 * stale, and the next IndexOf or IndexOfName rebuilds it by item or by name. TTableStruct keeps
 * its lists in TIndexedList and its field kinds in a map keyed by lower-case name. Each
 * ReadSourceSample method checks the position of every column it examines against the first sample
 * row. It then asks the date parser for layouts, or tests the texts for numbers and kinds. The
 * matchers give detection a structure's parser and its date-column test.
 */
#include "engine/UTableStruct.h"

#include "base/UStrUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "formats/UNumberFormatParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <functional>

namespace zandolin {

// --- field kind groups -------------------------------------------------------------------------

bool IsDateTimeFieldKind(TFieldType kind) {
    return kind == ftDate || kind == ftTime || kind == ftDateTime || kind == ftTimeStamp ||
           kind == ftTimeStampOffset;
}

bool IsNumericFieldKind(TFieldType kind) {
    switch (kind) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
        return true;
    default:
        return false;
    }
}

bool IsBinaryLargeFieldKind(TFieldType kind) {
    return kind == ftVarBytes || kind == ftBlob || kind == ftGraphic || kind == ftOraBlob;
}

bool IsTextLargeFieldKind(TFieldType kind) {
    return kind == ftMemo || kind == ftFmtMemo || kind == ftOraClob || kind == ftWideMemo;
}

// --- TIndexedList ------------------------------------------------------------------------------

void TIndexedList::Clear() {
    // Setting FIndexedAs to 0 is enough to invalidate the index; FIndex itself is emptied only
    // when it is rebuilt.
    FList.Clear();
    FIndexedAs = 0;
}

void TIndexedList::Assign(const TStringList& list) {
    FList.Clear();
    FList.AddStrings(list);
    FIndexedAs = 0;
}

void TIndexedList::Add(std::string_view item) {
    FList.Add(item);
    FIndexedAs = 0;
}

// One map serves both lookups, so alternating IndexOf and IndexOfName on the same list rebuilds it
// every time. emplace keeps the first position of a repeated lower-case key, so for ["Id", "ID"]
// IndexOf("id") gives 0.
void TIndexedList::EnsureIndex(bool byName) const {
    const int wanted = byName ? 2 : 1;
    if (FIndexedAs == wanted)
        return;
    FIndex.clear();
    for (int i = 0; i < FList.Count(); ++i)
        FIndex.emplace(LowerCase(byName ? FList.Names(i) : FList[i]), i);
    FIndexedAs = wanted;
}

int TIndexedList::IndexOf(std::string_view item) const {
    EnsureIndex(false);
    auto found = FIndex.find(LowerCase(item));
    return found == FIndex.end() ? -1 : found->second;
}

int TIndexedList::IndexOfName(std::string_view name) const {
    EnsureIndex(true);
    auto found = FIndex.find(LowerCase(name));
    return found == FIndex.end() ? -1 : found->second;
}

std::string TIndexedList::Value(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : FList.ValueFromIndex(index);
}

// Setting a value can add or delete an entry and shift later positions, so the index goes stale.
void TIndexedList::SetValue(std::string_view name, std::string_view value) {
    FList.SetValue(name, value);
    FIndexedAs = 0;
}

void TIndexedList::SetValueFromIndex(int index, std::string_view value) {
    FList.SetValueFromIndex(index, value);
    FIndexedAs = 0;
}

// --- sample texts ------------------------------------------------------------------------------

namespace {

// Empty texts and "N/A" in any letter case are passed over by AllSampleTexts; AnySampleText tests
// them like any other text.
bool IsSkippedSampleText(std::string_view text) {
    return text.empty() || UpperCase(text) == "N/A";
}

// True when the column holds at least one text that counts and every such text passes the test.
bool AllSampleTexts(const TSampleRows& rows, int index, const std::function<bool(std::string_view)>& test) {
    bool any = false;
    // Rows too short for the index are skipped. A column of only empty, "N/A" or missing cells
    // therefore gives false, and is never taken as numeric.
    for (const auto& row : rows) {
        if (index >= static_cast<int>(row.size()) || IsSkippedSampleText(row[index]))
            continue;
        if (!test(row[index]))
            return false;
        any = true;
    }
    return any;
}

// Rows too short for the index are passed over; every other text, empty ones included, is tested.
bool AnySampleText(const TSampleRows& rows, int index, const std::function<bool(std::string_view)>& test) {
    for (const auto& row : rows)
        if (index < static_cast<int>(row.size()) && test(row[index]))
            return true;
    return false;
}

// Skips a run of digits; true when there was one.
bool SkipDigits(std::string_view text, size_t& pos) {
    const size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos > start;
}

// Optional sign, digits with an optional decimal mark, optional exponent; blanks around allowed.
bool IsDecimalNumber(std::string_view text, std::string_view decimalMark) {
    text = TrimView(text);
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    // Digits on either side of the mark are enough: with mark ".", the texts "5.", ".5" and "5"
    // pass, while "." and "+" fail.
    bool digits = SkipDigits(text, pos);
    if (!decimalMark.empty() && text.substr(pos, decimalMark.size()) == decimalMark) {
        pos += decimalMark.size();
        digits = SkipDigits(text, pos) || digits;
    }
    if (!digits)
        return false;
    // An exponent needs at least one digit after its optional sign: "1e5" passes, "1e" and "1e+"
    // fail.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (!SkipDigits(text, pos))
            return false;
    }
    // Any text left over makes the whole text no number, as in "1,000" with mark ".", which stops
    // at position 1.
    return pos == text.size();
}

// Always the dot, whatever the regional setting; the file-destination numeric test uses it.
bool IsInvariantNumber(std::string_view text) {
    return IsDecimalNumber(text, ".");
}

// from_chars takes no leading '+', so it is stripped first. An out-of-range value reports an
// error, so "3000000000" fails for int but passes for int64_t. The whole text must be used, so
// "12a" fails.
template <class TInt> bool IsIntegerOf(std::string_view text) {
    text = TrimView(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    TInt value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

// --- TTableStruct ------------------------------------------------------------------------------

TTableStruct::TTableStruct() : FDateParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
    Schema.clear();
    TableName.clear();
    UpdateKey.clear();
    LoadType = "Replace";
    ClearFields();
    FDBTypes.Clear();
    FDateFormats.Clear();
    FNullValues.Clear();
    FNumericColumns.Clear();
}

void TTableStruct::ClearFields() {
    FFieldNames.Clear();
    FSelectedColumns.Clear();
    FFieldKinds.clear();
}

// The same provider returns early and keeps the current parser; an empty provider gets a neutral
// parser without asking the factory.
void TTableStruct::SetDatabaseType(std::string_view provider) {
    if (provider == FDatabaseType)
        return;
    std::unique_ptr<TDateFormatParser> parser =
        provider.empty() ? std::make_unique<TDateFormatParser>()
                         : TDBConvertObjectFactory::CreateDateFormatParser(provider);
    FDateParser = std::move(parser);
    FDatabaseType = provider;
}

// A new field is selected at once. Adding an existing name again appends a second entry that
// lookups do not find, while the kind map keeps only the last kind.
void TTableStruct::AddField(std::string_view name, TFieldType kind) {
    FFieldNames.Add(name);
    FSelectedColumns.Add(name);
    SetFieldKind(name, kind);
}

TFieldType TTableStruct::GetFieldKind(std::string_view name) const {
    auto found = FFieldKinds.find(LowerCase(name));
    return found == FFieldKinds.end() ? ftUnknown : found->second;
}

void TTableStruct::SetFieldKind(std::string_view name, TFieldType kind) {
    FFieldKinds[LowerCase(name)] = kind;
}

TStringList TTableStruct::FieldKindNames() const {
    TStringList names;
    for (const std::string& column : GetSelectedColumns())
        names.Add(column + "=" + std::string(FieldTypeName(GetFieldKind(column))));
    return names;
}

// GetDBType gives an empty text for a column missing from FDBTypes, so the result has one entry
// per selected column, aligned by position.
std::vector<std::string> TTableStruct::SelectedDBTypes() const {
    std::vector<std::string> types;
    for (const std::string& column : GetSelectedColumns())
        types.push_back(GetDBType(column));
    return types;
}

// Only the values are compared, lower-cased, so "Auto Detect" and "AUTO DETECT" both count.
bool TTableStruct::HasAutoDetect() const {
    const TStringList& formats = GetDateFormats();
    for (int i = 0; i < formats.Count(); ++i)
        if (LowerCase(formats.ValueFromIndex(i)) == "auto detect")
            return true;
    return false;
}

// Only rows.front() is measured, so callers must pass a non-empty sample (each caller here returns
// on empty rows first). For example, index 5 against a first row of 5 cells raises, since 5 > 4.
void TTableStruct::CheckSampleIndex(std::string_view operation, std::string_view name, int index,
                                    const TSampleRows& rows) {
    const int count = static_cast<int>(rows.front().size());
    if (index > count - 1)
        throw ETableStructError(std::string(operation) + ", FieldName: " + std::string(name) +
                                " FieldIndex: " + std::to_string(index) + " > " +
                                " Source Column Count: " + std::to_string(count) + " - 1");
}

// Compared in upper case. A "cannot detect" answer, any layout mentioning Excel, and "yyyymm" or
// "yymmdd" are rejected. Such columns fall through to the number tests.
bool TTableStruct::IsUsableRawLayout(std::string_view raw) {
    const std::string upper = UpperCase(raw);
    return upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos && upper != "YYYYMM" &&
           upper != "YYMMDD";
}

// Sample column i is taken to be the i-th selected column. Only "auto detect" entries (any case)
// are replaced, and an entry for a column outside the selection keeps "auto detect".
void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
    if (FDateFormats.IsEmpty() || rows.empty())
        return;
    for (int i = 0; i < FDateFormats.Count(); ++i) {
        if (LowerCase(FDateFormats.List().ValueFromIndex(i)) != "auto detect")
            continue;
        const std::string name = FDateFormats.List().Names(i);
        const int index = IndexOfSelected(name);
        if (index < 0)
            continue; // not written, so nothing to detect for
        CheckSampleIndex("TTableStruct.ReadSourceSample", name, index, rows);
        FDateFormats.SetValueFromIndex(i, FDateParser->DetectColumnLayout(rows, index));
    }
}

// Both lists are rebuilt from scratch, so earlier layouts are dropped and a column is either a
// date or numeric, never both. For example, "1.5", "N/A", "2" is numeric, while "1,5" is neither.
void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& rows) {
    if (rows.empty())
        return;
    FDateFormats.Clear();
    FNumericColumns.Clear();
    const TStringList& columns = GetSelectedColumns();
    for (int i = 0; i < columns.Count(); ++i) {
        const std::string& name = columns[i];
        CheckSampleIndex("TTableStruct.ReadSourceSampleForToFile", name, i, rows);
        const std::string raw = FDateParser->DetectColumnLayoutRaw(rows, i);
        if (IsUsableRawLayout(raw))
            FDateFormats.SetValue(name, FDateParser->TranslateLayout(raw));
        else if (AllSampleTexts(rows, i, IsInvariantNumber))
            FNumericColumns.Add(name);
    }
}

// Every selected column starts as ftString, so an empty sample leaves all of them text. The clear
// also drops the kinds of unselected columns.
void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows) {
    FFieldKinds.clear();
    const TStringList& columns = GetSelectedColumns();
    for (const std::string& name : columns)
        SetFieldKind(name, ftString);
    if (rows.empty())
        return;
    for (int i = 0; i < columns.Count(); ++i) {
        CheckSampleIndex("TTableStruct.ReadSourceSampleForFieldTypes", columns[i], i, rows);
        SetFieldKind(columns[i], DetectFieldKind(rows, i));
    }
}

// Tests run in order: any text of 256 or more UTF-8 characters, a date layout, all 32-bit
// integers, then all decimals or 64-bit integers. For example, "12", "3000000000" fails the int
// test on the second text and becomes ftFloat. A column with only empty or "N/A" texts ends as
// ftString.
TFieldType TTableStruct::DetectFieldKind(const TSampleRows& rows, int index) {
    if (AnySampleText(rows, index, [](std::string_view text) { return Utf8Length(text) >= 256; }))
        return ftMemo;
    const std::string raw = FDateParser->DetectColumnLayoutRaw(rows, index);
    if (IsUsableRawLayout(raw))
        return FDateParser->TranslateLayout(raw).find("ff") != std::string::npos ? ftTimeStamp : ftDateTime;
    if (AllSampleTexts(rows, index, IsIntegerOf<int>))
        return ftInteger;
    // The mark comes from the regional settings, so "1,5" counts as a decimal only where that mark
    // is a comma.
    const std::string decimalMark = GetRegionalDecimalSeparator();
    if (AllSampleTexts(rows, index, [&decimalMark](std::string_view text) {
            return IsDecimalNumber(text, decimalMark) || IsIntegerOf<int64_t>(text);
        }))
        return ftFloat;
    return ftString;
}

// --- date format matchers ----------------------------------------------------------------------

std::string TDateFormatMatcher::DetectColumn(int index, const TSampleRows& rows) {
    // A missing parser or a negative index gives an empty layout instead of calling the parser.
    TDateFormatParser* parser = Parser();
    return parser && index >= 0 ? parser->DetectColumnLayout(rows, index) : std::string();
}

bool TDateFormatMatcher::AcceptsColumn(std::string_view) const {
    return false;
}

// The checks short-circuit, so a disabled matcher or a refused column never reaches the parser;
// the base matcher always returns empty.
std::string TDateFormatMatcher::MatchColumn(std::string_view name, int index, const TSampleRows& rows) {
    if (!Enabled() || !AcceptsColumn(name) || !Parser())
        return std::string();
    return DetectColumn(index, rows);
}

std::vector<std::string> TDateFormatMatcher::LayoutChoices() const {
    TDateFormatParser* parser = Parser();
    return parser ? parser->LayoutChoices() : std::vector<std::string>();
}

// Without a structure there is no parser, so MatchColumn returns empty.
TDateFormatParser* TTableDateFormatMatcher::Parser() const {
    return FTableStruct ? &FTableStruct->GetDateParser() : nullptr;
}

// A column with no kind in the structure reads as ftUnknown and is refused.
bool TTableDateFormatMatcher::AcceptsColumn(std::string_view name) const {
    return FTableStruct && FTableStruct->IsDateColumn(name);
}

} // namespace zandolin
