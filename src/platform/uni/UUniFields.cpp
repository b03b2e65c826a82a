/*
 * Converts a field's current value between representations on demand. A field holds null, a 64-bit
 * integer, a double (also used for single-precision values), or a view of text or bytes. Each As
 * accessor reads the representation it holds and parses text where needed, throwing EUniError
 * through ConversionError when it cannot. Numbers are formatted into the field's scratch buffer,
 * so a returned view stays valid only until that field formats again. ParseTimeStamp reads date,
 * time, fraction and offset text into a TUniTimeStamp.
 */
#include "platform/uni/UUniFields.h"

#include "platform/uni/USqlText.h"
#include "platform/uni/UUniError.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace zandolin {

namespace {

// Reads `count` digits at `pos` into `value`.
bool ReadDigits(std::string_view text, size_t& pos, int count, int& value) {
    // Requires exactly `count` digits. pos advances only on success, though `value` may be partly
    // written on failure: "0123" with count 4 gives 123.
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool ReadDate(std::string_view text, size_t& pos, TUniTimeStamp& value) {
    return ReadDigits(text, pos, 4, value.Year) && Expect(text, pos, '-') &&
           ReadDigits(text, pos, 2, value.Month) && Expect(text, pos, '-') &&
           ReadDigits(text, pos, 2, value.Day);
}

bool ReadFraction(std::string_view text, size_t& pos, TUniTimeStamp& value) {
    // Keeps the first nine digits as nanoseconds and pads shorter fractions. ".5" gives 500000000
    // with FractionDigits 1; twelve digits keep the first nine, with FractionDigits 12.
    uint32_t nanos = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (digits < 9)
            nanos = nanos * 10 + (text[pos] - '0');
        ++digits;
        ++pos;
    }
    if (digits == 0)
        return false;
    for (int i = digits; i < 9; ++i)
        nanos *= 10;
    value.Nanoseconds = nanos;
    value.FractionDigits = digits;
    return true;
}

bool ReadTime(std::string_view text, size_t& pos, TUniTimeStamp& value) {
    if (!(ReadDigits(text, pos, 2, value.Hour) && Expect(text, pos, ':') &&
          ReadDigits(text, pos, 2, value.Minute)))
        return false;
    // Seconds are optional, and a fraction is read only after seconds. "10:30.5" stops at '.',
    // which ReadOffset then rejects.
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadDigits(text, pos, 2, value.Second))
            return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            return ReadFraction(text, pos, value);
        }
    }
    return true;
}

bool ReadOffset(std::string_view text, size_t& pos, TUniTimeStamp& value) {
    // Accepts one optional space, then 'Z' or a sign with hh:mm. "+05:30" gives 330 and "-01:00"
    // gives -60; 'Z' sets HasOffset with OffsetMinutes left at 0.
    if (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
        value.HasOffset = true;
        return true;
    }
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
        return false;
    int sign = text[pos++] == '-' ? -1 : 1;
    int hours = 0;
    int minutes = 0;
    if (!(ReadDigits(text, pos, 2, hours) && Expect(text, pos, ':') && ReadDigits(text, pos, 2, minutes)))
        return false;
    value.HasOffset = true;
    value.OffsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

template <typename T> std::string_view FormatNumber(char (&buffer)[32], T value) {
    // The view points into the caller's buffer, so it lives only as long as the buffer's contents.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string_view(buffer, result.ptr - buffer);
}

template <typename T> bool ParseWhole(std::string_view text, T& value) {
    text = TrimView(text);
    // from_chars rejects a leading '+', so one is dropped here first: "+42" gives 42, while "4 2"
    // fails because the whole text must convert.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

std::string_view NumberText(char (&buffer)[32], int64_t value) {
    return FormatNumber(buffer, value);
}

std::string_view NumberText(char (&buffer)[32], double value) {
    return FormatNumber(buffer, value);
}

bool ParseTimeStamp(std::string_view text, TUniTimeStamp& value) {
    value = {};
    text = TrimView(text);
    size_t pos = 0;
    // A date is assumed when the text has at least 10 characters with '-' at index 4. Otherwise
    // the text must start with a time, as in "12:00".
    bool hasDate = text.size() >= 10 && text[4] == '-';
    if (hasDate) {
        if (!ReadDate(text, pos, value))
            return false;
        if (pos == text.size())
            return true;
        if (text[pos] != ' ' && text[pos] != 'T')
            return false;
        ++pos;
    }
    if (!ReadTime(text, pos, value))
        return false;
    if (pos < text.size() && !ReadOffset(text, pos, value))
        return false;
    return pos == text.size();
}

std::string_view TUniField::AsStringView() const {
    switch (FRep) {
    case TUniValueRep::Null:
        return {};
    case TUniValueRep::Int64:
        // A boolean stored as an integer reads as "True" or "False"; other integers are formatted
        // into FScratch.
        if (FDesc.DataType == ftBoolean)
            return FInt != 0 ? "True" : "False";
        return NumberText(FScratch, FInt);
    case TUniValueRep::Double:
        return NumberText(FScratch, FDouble);
    case TUniValueRep::Single:
        // Formatting as float gives the shortest float form: 0.1f, held in the double as
        // 0.10000000149011612, reads as "0.1".
        return FormatNumber(FScratch, static_cast<float>(FDouble));
    case TUniValueRep::Text:
    case TUniValueRep::Bytes:
        return FView;
    }
    return {};
}

std::string_view TUniField::AsBytes() const {
    if (FRep == TUniValueRep::Text || FRep == TUniValueRep::Bytes)
        return FView;
    return AsStringView();
}

int64_t TUniField::AsLargeInt() const {
    switch (FRep) {
    case TUniValueRep::Null:
        return 0;
    case TUniValueRep::Int64:
        return FInt;
    case TUniValueRep::Double:
    case TUniValueRep::Single:
        // The negated test also rejects NaN and infinities. Otherwise llround rounds halves away
        // from zero: 2.5 gives 3 and -2.5 gives -3.
        if (!(std::fabs(FDouble) < 9.2e18))
            ConversionError("an integer");
        return std::llround(FDouble);
    default: {
        int64_t value = 0;
        // Whole-number text is tried first, keeping precision beyond what a double holds. "12.7"
        // falls back to AsFloat and rounds to 13.
        if (ParseWhole(FView, value))
            return value;
        double real = AsFloat();
        if (!(std::fabs(real) < 9.2e18))
            ConversionError("an integer");
        return std::llround(real);
    }
    }
}

int TUniField::AsInteger() const {
    int64_t value = AsLargeInt();
    // A value such as 3000000000 throws instead of wrapping.
    if (value < INT32_MIN || value > INT32_MAX)
        ConversionError("a 32-bit integer");
    return static_cast<int>(value);
}

double TUniField::AsFloat() const {
    switch (FRep) {
    case TUniValueRep::Null:
        return 0;
    case TUniValueRep::Int64:
        return static_cast<double>(FInt);
    case TUniValueRep::Double:
    case TUniValueRep::Single:
        return FDouble;
    default: {
        double value = 0;
        if (!ParseWhole(FView, value))
            ConversionError("a number");
        return value;
    }
    }
}

bool TUniField::AsBoolean() const {
    if (FRep == TUniValueRep::Null)
        return false;
    // After trimming, text matching "true" or "false" under SameText is taken as is. Other text
    // goes through AsFloat, so "0" gives false and "yes" throws.
    if (FRep == TUniValueRep::Text) {
        std::string_view text = TrimView(FView);
        if (SameText(text, "true"))
            return true;
        if (SameText(text, "false"))
            return false;
    }
    return AsFloat() != 0;
}

TUniTimeStamp TUniField::AsTimeStamp() const {
    TUniTimeStamp value;
    if (FRep == TUniValueRep::Null)
        return value;
    // Only text is parsed; a value held as an integer or a double throws.
    if (FRep != TUniValueRep::Text || !ParseTimeStamp(FView, value))
        ConversionError("a date and time");
    return value;
}

void TUniField::ConversionError(std::string_view target) const {
    // The message quotes at most the first 100 characters of the value.
    std::string text(AsStringView().substr(0, 100));
    throw EUniError(fmt::format("Field '{}': '{}' is not {}", FDesc.Name, text, target));
}

TUniField* TUniFields::FindField(std::string_view name) const {
    // When names repeat, the first match wins.
    for (auto& field : FItems)
        if (SameText(field->FieldName(), name))
            return field.get();
    return nullptr;
}

TUniField& TUniFields::FieldByName(std::string_view name) const {
    if (TUniField* field = FindField(name))
        return *field;
    throw EUniError(fmt::format("Field '{}' not found", name));
}

TUniField& TUniFields::Add(TUniField::TDesc desc) {
    // Each field is held by a unique_ptr, so the returned reference stays valid when later Adds
    // grow FItems.
    FItems.push_back(std::make_unique<TUniField>(std::move(desc)));
    return *FItems.back();
}

} // namespace zandolin
