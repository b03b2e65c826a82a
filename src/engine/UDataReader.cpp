/*
 * Defaults a data reader falls back on: reopening and opening for a sample are both a plain Open,
 * filtered values equal raw ones, no value is binary, and the bytes view equals the text view.
 */
#include "engine/UDataReader.h"

namespace zandolin {

int64_t TDataReader::GetRecordIndex() {
    return RecordIndex;
}

std::string TDataReader::GetPositionText() {
    return " Row " + std::to_string(RecordIndex);
}

bool TDataReader::GetHasHeader() {
    return HasHeader;
}

std::string TDataReader::GetDesc() {
    return "DataReader class " + std::string(ClassName()) + "\r\n" + " Desc: " + GetSourceDesc();
}

void TDataReader::Reopen() {
    Open();
}

void TDataReader::OpenFirst(int64_t) {
    Open();
}

void TDataReader::FilteredValue(int index, std::string& text) {
    GetValue(index, text);
}

bool TDataReader::IsRowCountUnknown() {
    return false;
}

bool TDataReader::FilteredValueView(int index, std::string_view& text) {
    return GetValueView(index, text);
}

bool TDataReader::IsBinaryValue(int) {
    return false;
}

bool TDataReader::GetBytesView(int index, std::string_view& bytes) {
    return GetValueView(index, bytes);
}

// For a reader that keeps the base IsBinaryValue, this always takes the text path; a view
// reporting NULL gives a default-built TSourceValue.
TSourceValue TDataReader::GetSourceValue(int index) {
    std::string_view text;
    if (IsBinaryValue(index))
        return GetBytesView(index, text) ? TSourceValue::OfBytes(text) : TSourceValue();
    return FilteredValueView(index, text) ? TSourceValue::OfText(text) : TSourceValue();
}

} // namespace zandolin
