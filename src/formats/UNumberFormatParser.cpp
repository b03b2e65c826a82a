/*
 * Classifies a number-like source text into a TNumberFormat and rewrites it in that format's plain
 * form. Classify comes first, and its result is passed to Rewrite. The "DB" target gets the
 * regional form built from the decimal separator fixed at construction. Any other target gets the
 * SQL form, with "." as decimal mark and no grouping. Both forms finally lose one pair of
 * enclosing quotes and surrounding blanks.
 */
#include "formats/UNumberFormatParser.h"

#include "base/UStrUtil.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace zandolin {

namespace {

// NumberFormatName indexes this array by the enum's integer value, so the entries must stay in the
// enum's order.
constexpr std::array<std::string_view, 8> NumberFormatNames = {"nfUndefined",  "nfNethedland", "nfBoolean",
                                                               "nfHex",        "nfDollar",     "nfNumberInt",
                                                               "nfNumberLong", "nfNormal"};

// Compared against the trimmed, lower-cased text.
constexpr std::array<std::string_view, 8> BooleanWords = {"true", "false", "y", "n", "yes", "no", "是", "否"};
constexpr std::array<std::string_view, 4> TrueWords = {"true", "y", "yes", "是"};

bool Contains(const auto& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A text that has both separators says which one is decimal: the last ("1,234.50", "1.234,50").
std::optional<char> DecimalMarkOfBoth(std::string_view text) {
    // The last separator wins: in "1.234,50" the comma is at 5 and the dot at 1, which gives ','.
    size_t comma = text.rfind(',');
    size_t dot = text.rfind('.');
    if (comma == std::string_view::npos || dot == std::string_view::npos)
        return std::nullopt;
    return comma > dot ? ',' : '.';
}

// Drops the thousands separator and makes the decimal mark ".".
std::string PlainNumber(std::string_view text, char decimalMark) {
    // The other mark is taken as the group separator and dropped. PlainNumber("1.234,50", ',')
    // gives "1234.50".
    const char group = decimalMark == ',' ? '.' : ',';
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != group)
            result += c == decimalMark ? '.' : c;
    return result;
}

// "12-" is how some ledgers write -12; then "." groups thousands and "," marks the fraction,
// unless the text itself shows the opposite by having both.
std::string RewriteDecimalComma(std::string_view text) {
    std::string moved(text);
    // The text up to its first '-' gets a leading minus. "1.234,5-" becomes "-1.234,5" and then
    // "-1234.5".
    if (text.ends_with('-'))
        moved = "-" + std::string(text.substr(0, text.find('-')));
    return PlainNumber(moved, DecimalMarkOfBoth(moved).value_or(','));
}

std::string RewriteNormal(std::string_view text) {
    return PlainNumber(text, DecimalMarkOfBoth(text).value_or('.'));
}

// A column classed boolean by a word may still hold numbers: any non-zero integer is true.
bool IsTrueText(std::string_view text) {
    std::string_view trimmed = TrimView(text);
    // An integer text decides by its value. Only non-integer text falls back to the word list.
    if (std::optional<int64_t> number = TryStrToInt64(trimmed))
        return *number != 0;
    return Contains(TrueWords, LowerCase(trimmed));
}

bool IsHexText(std::string_view text) {
    bool hasLetter = false;
    for (char c : text) {
        // Only upper-case A–F count as letters, and a lower-case letter rejects the text. Digits
        // alone, or an empty text, are not hex.
        if (c >= 'A' && c <= 'F')
            hasLetter = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return hasLetter;
}

// The exact value of the digits: writing it through a double would round values past 2^53.
std::string HexToDecimal(std::string_view text) {
    uint64_t value = 0;
    for (char c : text) {
        // A value above UINT64_MAX / 16 would overflow when shifted. Up to 16 hex digits pass, and
        // a 17th non-zero-led digit raises EConvertError.
        if (value > UINT64_MAX / 16)
            throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
        value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return std::to_string(value);
}

std::string WrappedInteger(std::string_view text, std::string_view opening) {
    // What follows the opening text, with one closing ")" dropped: "NumberInt(42)" gives "42".
    std::string inner = TextAfter(TrimView(text), opening);
    if (inner.ends_with(')'))
        inner.pop_back();
    return inner;
}

std::string_view DropEnclosing(std::string_view text, char quote) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return text.substr(1, text.size() - 2);
    return text;
}

std::string FinalCleanup(std::string_view text) {
    // Single quotes are removed before double quotes. Blanks outside the quotes keep them from
    // being removed, because trimming comes last.
    return std::string(TrimView(DropEnclosing(DropEnclosing(text, '\''), '"')));
}

} // namespace

std::string_view NumberFormatName(TNumberFormat format) {
    // at() raises std::out_of_range for a value outside the table.
    return NumberFormatNames.at(static_cast<size_t>(format));
}

TNumberFormatParser::TNumberFormatParser() : FDecimalSeparator(GetRegionalDecimalSeparator()) {}

TNumberFormatParser::TNumberFormatParser(std::string decimalSeparator)
    : FDecimalSeparator(std::move(decimalSeparator)) {}

bool TNumberFormatParser::IsDecimalComma(std::string_view text) const {
    if (text.ends_with('-'))
        return true;
    if (std::optional<char> mark = DecimalMarkOfBoth(text))
        return *mark == ',';
    size_t comma = text.find(',');
    // No comma, or a comma as the last character, means no decimal comma.
    if (comma == std::string_view::npos || comma + 1 == text.size())
        return false;
    std::string_view before = text.substr(0, comma);
    std::string_view after = text.substr(comma + 1);
    // "1,000" is read as one with a decimal comma, but "0,123" only where the comma is the
    // regional separator: elsewhere it is more likely a thousands group.
    if (Utf8Length(after) == 3)
        return before != "0" || FDecimalSeparator == ",";
    // Other lengths after a single comma count as decimal ("1,5"). A second comma, as in
    // "1,234,567", counts as grouping.
    return after.find(',') == std::string_view::npos;
}

TNumberFormat TNumberFormatParser::Classify(std::string_view text) const {
    // The decimal-comma test runs first, so a text such as "12-" or "1,5" is never tried as
    // boolean, hex or dollar.
    if (IsDecimalComma(text))
        return TNumberFormat::nfNethedland;
    std::string_view trimmed = TrimView(text);
    if (Contains(BooleanWords, LowerCase(trimmed)))
        return TNumberFormat::nfBoolean;
    // Tested on the untrimmed text, so a surrounding blank keeps a value from being hex.
    if (IsHexText(text))
        return TNumberFormat::nfHex;
    if (trimmed.starts_with("$") || trimmed.starts_with("US$"))
        return TNumberFormat::nfDollar;
    if (trimmed.starts_with("NumberInt"))
        return TNumberFormat::nfNumberInt;
    if (trimmed.starts_with("NumberLong"))
        return TNumberFormat::nfNumberLong;
    return TNumberFormat::nfNormal;
}

std::string TNumberFormatParser::RewriteSql(std::string_view text, TNumberFormat format) const {
    switch (format) {
    case TNumberFormat::nfNethedland:
        return RewriteDecimalComma(text);
    case TNumberFormat::nfBoolean:
        return IsTrueText(text) ? "1" : "0";
    case TNumberFormat::nfHex:
        return HexToDecimal(text);
    case TNumberFormat::nfDollar:
        // The text after the first "$" covers both "$" and "US$".
        return TextAfter(text, "$");
    case TNumberFormat::nfNumberInt:
        return WrappedInteger(text, "NumberInt(");
    case TNumberFormat::nfNumberLong:
        return WrappedInteger(text, "NumberLong(");
    case TNumberFormat::nfNormal:
        return RewriteNormal(text);
    case TNumberFormat::nfUndefined:
        break;
    }
    return std::string(text);
}

std::string TNumberFormatParser::RewriteRegional(std::string_view text, TNumberFormat format) const {
    const bool commaRegion = FDecimalSeparator == ",";
    const bool separatorClass = format == TNumberFormat::nfNethedland || format == TNumberFormat::nfNormal;
    std::string result;
    if (separatorClass && DecimalMarkOfBoth(text))
        result = commaRegion ? ReplaceAll(RewriteSql(text, format), ".", ",") : RewriteSql(text, format);
    else if (format == TNumberFormat::nfNethedland)
        result = commaRegion ? std::string(text) : RewriteDecimalComma(text);
    else if (format == TNumberFormat::nfNormal)
        result = commaRegion ? ReplaceAll(text, ".", ",") : ReplaceAll(text, ",", "");
    else
        result = RewriteSql(text, format);
    // Outside comma regions, a non-blank regional separator replaces each "." (no visible change
    // where the separator is ".").
    if (!TrimView(FDecimalSeparator).empty() && !commaRegion)
        result = ReplaceAll(result, ".", FDecimalSeparator);
    return result;
}

std::string TNumberFormatParser::Rewrite(std::string_view text, TNumberFormat format,
                                         std::string_view target) const {
    // Only the exact text "DB" selects the regional form.
    return FinalCleanup(target == "DB" ? RewriteRegional(text, format) : RewriteSql(text, format));
}

} // namespace zandolin
