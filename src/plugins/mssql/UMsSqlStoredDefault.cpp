#include "plugins/mssql/UMsSqlStoredDefault.h"

#include "base/UStrUtil.h"
#include "schema/UDefaultLiteral.h"

#include <cctype>
#include <optional>

namespace zandolin {

namespace {

bool IsOneOf(std::string_view type, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (SameText(type, name))
            return true;
    return false;
}

// True when `text` at `at` has the shape of `pattern`, where 'd' is a digit and the rest is itself.
bool HasShape(std::string_view text, size_t at, std::string_view pattern) {
    if (text.size() < at + pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[at + i];
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != pattern[i])
            return false;
    }
    return true;
}

// "yyyy-mm-dd hh:mm:ss.fffffff +hh:mm" in its parts; only the parts the text has are filled.
struct TTimeText {
    std::string Date;     // "yyyy-mm-dd"
    std::string Time;     // "hh:mm:ss"
    std::string Fraction; // the digits after the point
    std::string Offset;   // "+hh:mm"
};

// The parts of a date, time or both in the ISO forms SQL Server reads unambiguously; nothing for
// any other form, which is left as written.
std::optional<TTimeText> ParseTimeText(std::string_view text) {
    TTimeText parts;
    size_t at = 0;
    if (HasShape(text, at, "dddd-dd-dd")) {
        parts.Date = text.substr(at, 10);
        at += 10;
        if (at < text.size() && (text[at] == ' ' || text[at] == 'T'))
            ++at;
    }
    if (HasShape(text, at, "dd:dd:dd")) {
        parts.Time = text.substr(at, 8);
        at += 8;
        if (at < text.size() && text[at] == '.') {
            const size_t digits = text.find_first_not_of("0123456789", at + 1);
            parts.Fraction = text.substr(at + 1, digits == std::string_view::npos ? digits : digits - at - 1);
            at = digits == std::string_view::npos ? text.size() : digits;
        }
    }
    if (at < text.size() && text[at] == ' ')
        ++at;
    if (HasShape(text, at, "+dd:dd") || HasShape(text, at, "-dd:dd")) {
        parts.Offset = text.substr(at, 6);
        at += 6;
    }
    if (at != text.size() || (parts.Date.empty() && parts.Time.empty()))
        return std::nullopt;
    return parts;
}

// The time as the reader writes a copied one: the day's start where only a date was given, the
// fraction without trailing zeros but with a digit where the type keeps fractions, the offset a
// datetimeoffset assumes where none was given.
std::string CopiedTimeText(const TMsSqlColumnFacts& column, std::string_view text) {
    std::optional<TTimeText> parts = ParseTimeText(text);
    const bool timeOnly = SameText(column.DataType, "time");
    if (!parts || (timeOnly && !parts->Date.empty()) || (!timeOnly && parts->Date.empty()))
        return std::string(text);
    if (parts->Time.empty())
        parts->Time = "00:00:00";
    while (parts->Fraction.size() > 1 && parts->Fraction.back() == '0')
        parts->Fraction.pop_back();
    if (parts->Fraction.empty() && column.DatetimePrecision > 0)
        parts->Fraction = "0";
    if (SameText(column.DataType, "datetimeoffset") && parts->Offset.empty())
        parts->Offset = "+00:00";
    std::string result = parts->Date.empty() ? "" : parts->Date + " ";
    result += parts->Time;
    if (!parts->Fraction.empty())
        result += "." + parts->Fraction;
    if (!parts->Offset.empty())
        result += " " + parts->Offset;
    return result;
}

// The text of a quoted default as a row of the column holds it.
std::string StoredText(const TMsSqlColumnFacts& column, std::string text) {
    if (IsOneOf(column.DataType, {"char", "nchar"}) && column.Length > 0 &&
        Utf8Length(text) < static_cast<size_t>(column.Length))
        return text + std::string(static_cast<size_t>(column.Length) - Utf8Length(text), ' ');
    if (SameText(column.DataType, "uniqueidentifier"))
        return UpperCase(text);
    if (IsOneOf(column.DataType, {"time", "datetime", "datetime2", "smalldatetime", "datetimeoffset"}))
        return CopiedTimeText(column, text);
    return text;
}

// 0x... of a binary(n) column, padded with zero bytes to n.
std::string StoredBytes(const TMsSqlColumnFacts& column, std::string_view literal) {
    const size_t digits = literal.size() - 2;
    if (!SameText(column.DataType, "binary") || column.Length <= 0 || digits % 2 != 0 ||
        digits / 2 >= static_cast<size_t>(column.Length))
        return std::string(literal);
    return std::string(literal) + std::string((static_cast<size_t>(column.Length) - digits / 2) * 2, '0');
}

} // namespace

std::string StoredDefaultText(const TMsSqlColumnFacts& column, std::string_view columnDefault) {
    const std::string literal = StripEnclosingParentheses(columnDefault);
    if (IsBinaryLiteral(literal)) {
        const std::string bytes = StoredBytes(column, literal);
        return bytes == literal ? std::string(columnDefault) : "(" + bytes + ")";
    }
    if (!IsQuotedTextLiteral(literal))
        return std::string(columnDefault);
    const bool wide = literal.front() != '\'';
    const std::string text = UnquoteTextLiteral(std::string_view(literal).substr(wide ? 1 : 0));
    const std::string stored = StoredText(column, text);
    if (stored == text)
        return std::string(columnDefault);
    return "(" + std::string(wide ? "N" : "") + QuoteTextLiteral(stored) + ")";
}

} // namespace zandolin
