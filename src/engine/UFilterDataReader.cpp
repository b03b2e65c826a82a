/*
 * Implements the reader wrappers. The plain filter forwards each call through Inner, which throws
 * when no reader is set, so a wrapper can be built first and given its reader later through
 * SetReader. The column wrapper maps each exposed index through a list parsed once in its
 * constructor. The row wrapper shifts record indexes by StartIndex - 1 and clips its row count and
 * HasNext to the window. The adapter owns the current column wrapper and frees it on each new
 * wrap.
 */
#include "engine/UFilterDataReader.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"

#include <algorithm>
#include <charconv>

namespace zandolin {

// --- TFilterDataReader -------------------------------------------------------------------------

TDataReader& TFilterDataReader::Inner() const {
    // This is checked on every call, not at construction, because SetReader can install or clear
    // the reader at any time.
    if (!Reader)
        throw EDataReaderError(std::string(ClassName()) + ": no reader to filter");
    return *Reader;
}

int64_t TFilterDataReader::GetRecordIndex() {
    return Inner().GetRecordIndex();
}

std::string TFilterDataReader::GetPositionText() {
    return Inner().GetPositionText();
}

bool TFilterDataReader::GetHasHeader() {
    return Inner().GetHasHeader();
}

std::string TFilterDataReader::GetDesc() {
    return "FilterDataReader class " + std::string(ClassName()) + "\r\n" + " " + Inner().GetDesc();
}

void TFilterDataReader::Open() {
    Inner().Open();
}

void TFilterDataReader::Close() {
    Inner().Close();
}

void TFilterDataReader::GotoIndex(int64_t index) {
    Inner().GotoIndex(index);
}

bool TFilterDataReader::HasNext() {
    return Inner().HasNext();
}

void TFilterDataReader::Next() {
    Inner().Next();
}

std::string TFilterDataReader::GetColumnName(int index) {
    return Inner().GetColumnName(index);
}

void TFilterDataReader::GetValue(int index, std::string& text) {
    Inner().GetValue(index, text);
}

void TFilterDataReader::FilteredValue(int index, std::string& text) {
    Inner().FilteredValue(index, text);
}

int64_t TFilterDataReader::GetRowCount() {
    return Inner().GetRowCount();
}

int TFilterDataReader::GetColumnCount() {
    return Inner().GetColumnCount();
}

std::string TFilterDataReader::GetSourceDesc() {
    return Inner().GetSourceDesc();
}

std::string TFilterDataReader::GetBadFileName() {
    return Inner().GetBadFileName();
}

bool TFilterDataReader::GetValueView(int index, std::string_view& text) {
    return Inner().GetValueView(index, text);
}

bool TFilterDataReader::FilteredValueView(int index, std::string_view& text) {
    return Inner().FilteredValueView(index, text);
}

bool TFilterDataReader::IsBinaryValue(int index) {
    return Inner().IsBinaryValue(index);
}

bool TFilterDataReader::GetBytesView(int index, std::string_view& bytes) {
    return Inner().GetBytesView(index, bytes);
}

TSourceValue TFilterDataReader::GetSourceValue(int index) {
    return Inner().GetSourceValue(index);
}

// --- TPartColumnDataReader ---------------------------------------------------------------------

namespace {

// Parses one entry of the column list as a whole int after trimming. An empty text, trailing
// characters or a value out of int range raise EConvertError, which quotes the entry as given. For
// example, " 3 " gives 3, "-1" gives the unsourced marker -1, and "3a" fails.
int ColumnIndexOf(std::string_view text) {
    std::string_view trimmed = TrimView(text);
    int value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

} // namespace

TPartColumnDataReader::TPartColumnDataReader(TDataReader* reader, const TStringList& columns)
    : TFilterDataReader(reader) {
    Columns.reserve(columns.Count());
    for (const std::string& column : columns)
        Columns.push_back(ColumnIndexOf(column));
}

// Only the exposed index is range-checked. The stored inner index is returned as it is, and
// callers treat -1 specially.
int TPartColumnDataReader::InnerIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(Columns.size()))
        throw EDataReaderError("TPartColumnDataReader: column index " + std::to_string(index) +
                               " out of range");
    return Columns[index];
}

int TPartColumnDataReader::GetColumnCount() {
    // The count is the length of the column list, whatever the inner reader's column count is.
    return static_cast<int>(Columns.size());
}

std::string TPartColumnDataReader::GetColumnName(int index) {
    const int k = InnerIndex(index);
    // A column without a source has an empty name.
    return k == -1 ? std::string() : Inner().GetColumnName(k);
}

void TPartColumnDataReader::GetValue(int index, std::string& text) {
    const int k = InnerIndex(index);
    if (k == -1)
        text.clear();
    else
        Inner().GetValue(k, text);
}

void TPartColumnDataReader::FilteredValue(int index, std::string& text) {
    const int k = InnerIndex(index);
    if (k == -1)
        text.clear();
    else
        Inner().FilteredValue(k, text);
}

// A column without a source is an empty text, not NULL: that is what it always read as.
bool TPartColumnDataReader::GetValueView(int index, std::string_view& text) {
    const int k = InnerIndex(index);
    // The view is reset before the inner call, so an unsourced column ends with an empty view
    // while the method still returns true.
    text = {};
    return k == -1 || Inner().GetValueView(k, text);
}

bool TPartColumnDataReader::FilteredValueView(int index, std::string_view& text) {
    const int k = InnerIndex(index);
    text = {};
    return k == -1 || Inner().FilteredValueView(k, text);
}

bool TPartColumnDataReader::IsBinaryValue(int index) {
    const int k = InnerIndex(index);
    // An unsourced column is never binary.
    return k != -1 && Inner().IsBinaryValue(k);
}

bool TPartColumnDataReader::GetBytesView(int index, std::string_view& bytes) {
    const int k = InnerIndex(index);
    bytes = {};
    // As with text, an unsourced column gives empty bytes and returns true.
    return k == -1 || Inner().GetBytesView(k, bytes);
}

TSourceValue TPartColumnDataReader::GetSourceValue(int index) {
    const int k = InnerIndex(index);
    // An unsourced column gives an empty Text value rather than a Null one, which matches the view
    // methods.
    return k == -1 ? TSourceValue::OfText({}) : Inner().GetSourceValue(k);
}

// --- TPartRowDataReader ------------------------------------------------------------------------

TPartRowDataReader::TPartRowDataReader(TDataReader* reader, int64_t startIndex, int64_t loadRows)
    : TFilterDataReader(reader), StartIndex(startIndex), LoadRows(loadRows) {}

int64_t TPartRowDataReader::GetRowCount() {
    const int64_t inner = Inner().GetRowCount();
    if (inner < 0)
        return -1;
    // For example, with 100 inner rows, StartIndex 11 and LoadRows 50, the count is min(90, 50) =
    // 50. With StartIndex 96 it is 5, and with StartIndex 120 the negative -19 is clamped to 0.
    return std::max<int64_t>(std::min(inner - (StartIndex - 1), LoadRows), 0);
}

void TPartRowDataReader::GotoIndex(int64_t index) {
    // Window index 1 is inner row StartIndex. With StartIndex 11, GotoIndex(1) goes to inner row
    // 11.
    Inner().GotoIndex(index + StartIndex - 1);
}

int64_t TPartRowDataReader::GetRecordIndex() {
    // This is the inverse of GotoIndex: inner row 11 reads as 1 when StartIndex is 11. Rows before
    // the window read as zero or negative.
    return Inner().GetRecordIndex() - StartIndex + 1;
}

// The window keeps itself: a loop that cannot position it first (the row count is unknown) still
// skips the leading rows and stops after LoadRows.
bool TPartRowDataReader::HasNext() {
    SkipToStart();
    // The window index of the current position is compared with LoadRows, so the window ends once
    // it passes LoadRows even when the inner reader has rows left.
    return Inner().HasNext() && GetRecordIndex() <= LoadRows;
}

void TPartRowDataReader::SkipToStart() {
    const int64_t at = Inner().GetRecordIndex();
    // The reader moves only when it already stands on a row (index 1 or more) that lies before the
    // window and rows remain. A reader not yet positioned (index below 1) is left alone. For
    // example, inner row 1 with StartIndex 11 jumps to 11.
    if (at >= 1 && at < StartIndex && Inner().HasNext())
        Inner().GotoIndex(StartIndex);
}

// --- TPartColumnDataReaderAdapter --------------------------------------------------------------

TPartColumnDataReader* TPartColumnDataReaderAdapter::Wrap(TDataReader* reader, const TStringList& columns) {
    // The old wrapper is destroyed before the new one is built, so any pointer from an earlier
    // Wrap or Current is invalid after this call.
    Wrapper.reset();
    Wrapper = std::make_unique<TPartColumnDataReader>(reader, columns);
    return Wrapper.get();
}

} // namespace zandolin
