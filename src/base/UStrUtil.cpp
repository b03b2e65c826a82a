/*
 * Text helpers over std::string_view: UTF-8 aware length and slicing by counting non-continuation
 * bytes, trimming of bytes up to the blank, ASCII-only case-insensitive comparison and search,
 * splitting, replacing, quoting and integer parsing. Case folding touches only A-Z, so SameText
 * and FindText compare all other bytes exactly. Character counts assume well-formed UTF-8; none of
 * these functions validates it.
 */
#include "base/UStrUtil.h"

#include "base/UStringList.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <limits>
#include <locale.h>

namespace zandolin {

namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 sequence; every other byte starts a character, which
// the counting functions below rely on.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Any byte up to the space, control characters included, counts as trimmable.
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Accepts leading spaces or tabs, one sign, then "$" or "0x" for hex, then digits only; trailing
// text fails. Example: "-0x80000000" gives magnitude 2147483648, equal to max plus one, so int32
// returns its minimum.
template <typename Int> std::optional<Int> ParseInteger(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    int base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    const std::string_view digits = text.substr(pos);
    // A second sign, as in "--5" or "+-5", is rejected here.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+')
        return std::nullopt;
    // Parse the magnitude wide so that the most negative value still fits.
    uint64_t magnitude = 0;
    // Overflow of uint64 and any unconsumed character both yield nullopt.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<Int>::max());
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        // Negating in unsigned arithmetic gives the two's-complement pattern, and the C++20
        // modular conversion turns it into the negative value, the minimum included.
        return static_cast<Int>(0 - magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return static_cast<Int>(magnitude);
}

} // namespace

size_t Utf8Length(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// Byte offset where character charIndex starts; an index at or past the end gives text.size(). In
// "héllo", index 2 gives byte 3, since é takes two bytes.
size_t Utf8Offset(std::string_view text, size_t charIndex) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        if (chars == charIndex)
            return i;
        ++chars;
    }
    return text.size();
}

std::string_view Utf8Left(std::string_view text, size_t count) {
    return text.substr(0, Utf8Offset(text, count));
}

// The last count characters; a count at or past the length returns the whole text.
std::string_view Utf8Right(std::string_view text, size_t count) {
    const size_t length = Utf8Length(text);
    if (count >= length)
        return text;
    return text.substr(Utf8Offset(text, length - count));
}

void SplitText(std::string_view text, char separator, TStringList& list) {
    list.Clear();
    for (std::string& piece : SplitText(text, separator))
        list.Add(piece);
}

// Trims the whole text once but not the pieces, keeps empty pieces and always returns at least
// one: "a,,b" gives "a", "", "b", and "" gives a single empty piece.
std::vector<std::string> SplitText(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    const std::string_view trimmed = TrimView(text);
    size_t start = 0;
    for (size_t sep = trimmed.find(separator); sep != std::string_view::npos;
         sep = trimmed.find(separator, start)) {
        pieces.emplace_back(trimmed.substr(start, sep - start));
        start = sep + 1;
    }
    pieces.emplace_back(trimmed.substr(start));
    return pieces;
}

// Both return empty text when the separator is absent, so TextAfter cannot tell a missing
// separator from one at the very end.
std::string TextBefore(std::string_view text, std::string_view separator) {
    const size_t pos = text.find(separator);
    return pos == std::string_view::npos ? std::string() : std::string(text.substr(0, pos));
}

std::string TextAfter(std::string_view text, std::string_view separator) {
    const size_t pos = text.find(separator);
    return pos == std::string_view::npos ? std::string() : std::string(text.substr(pos + separator.size()));
}

// Text after the first left and before the next right; empty when either is missing.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right) {
    return TextBefore(TextAfter(text, left), right);
}

std::string PadLeft(std::string_view text, int width, char fill) {
    const size_t length = Utf8Length(text);
    // Width counts characters, not bytes; a width that is not positive or not above the length
    // adds nothing.
    const size_t missing = width > 0 && length < static_cast<size_t>(width) ? width - length : 0;
    return std::string(missing, fill) + std::string(text);
}

std::string LineBreaksToBlanks(std::string_view text) {
    std::string result(text);
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return result;
}

std::string RightText(std::string_view text, int count) {
    return count <= 0 ? std::string() : std::string(Utf8Right(text, count));
}

std::string DropRight(std::string_view text, int count) {
    if (count <= 0)
        return std::string(text);
    const size_t length = Utf8Length(text);
    if (static_cast<size_t>(count) >= length)
        return std::string();
    return std::string(Utf8Left(text, length - count));
}

std::string DropTrailingChar(std::string_view text, char c) {
    if (!text.empty() && text.back() == c)
        text.remove_suffix(1);
    return std::string(text);
}

// Text within limit characters stays whole; longer text becomes head characters, the 12-character
// marker and tail characters, so the result can still exceed limit.
std::string Abbreviate(std::string_view text, int limit, int head, int tail) {
    if (Utf8Length(text) <= static_cast<size_t>(std::max(limit, 0)))
        return std::string(text);
    return std::string(Utf8Left(text, std::max(head, 0))) + "   ......   " +
           std::string(Utf8Right(text, std::max(tail, 0)));
}

std::string BytesToHex(const void* data, size_t size) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Upper-case digits, two per byte, high nibble first: bytes 0x0A 0xFF give "0AFF".
    std::string result(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        result[2 * i] = digits[bytes[i] >> 4];
        result[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return result;
}

std::string BytesToHex(std::string_view bytes) {
    return BytesToHex(bytes.data(), bytes.size());
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Text between the first "(" and the next ")": "varchar(20)" gives "20"; with no "(" the whole
// text, with no ")" everything after "(".
std::string_view InsideBrackets(std::string_view text) {
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return text;
    const std::string_view rest = text.substr(open + 1);
    return rest.substr(0, rest.find(')'));
}

// Strips one level of quoting and undoes doubled marks only when the opening quote closes exactly
// at the end: "'it''s'" gives "it's", while "'a' 'b'" is kept because its first quote closes
// early. Afterwards a quote at only one end is dropped.
std::string Dequote(std::string_view text, char quote) {
    std::string result(text);
    if (text.size() >= 2 && text.front() == quote && text.back() == quote) {
        // One level only when the opening mark's partner is the last character.
        std::string inner;
        size_t pos = 1;
        bool closedAtEnd = false;
        while (pos < text.size()) {
            if (text[pos] == quote) {
                if (pos + 1 < text.size() && text[pos + 1] == quote) {
                    inner += quote;
                    pos += 2;
                    continue;
                }
                closedAtEnd = pos + 1 == text.size();
                break;
            }
            inner += text[pos++];
        }
        if (closedAtEnd)
            result = std::move(inner);
    }
    const bool leading = !result.empty() && result.front() == quote;
    const bool trailing = result.size() > 1 && result.back() == quote;
    if (leading && !trailing)
        result.erase(0, 1);
    else if (trailing && !leading)
        result.pop_back();
    if (result.size() == 2 && result[0] == quote && result[1] == quote)
        result.clear();
    return result;
}

// Returns a view into the caller's text, so it must not outlive that text.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

std::string TrimRight(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Orders by unsigned byte after folding A-Z, and a proper prefix sorts first: ("ab", "AB") gives 0
// and ("a", "ab") gives -1.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
    return result;
}

bool StartsText(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view text) {
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Scans from the given start for a case-insensitive match; a start past the last possible position
// gives npos.
size_t FindText(std::string_view text, std::string_view part, size_t from) {
    if (part.size() > text.size())
        return std::string_view::npos;
    for (size_t i = from; i + part.size() <= text.size(); ++i)
        if (SameText(text.substr(i, part.size()), part))
            return i;
    return std::string_view::npos;
}

bool ContainsText(std::string_view text, std::string_view part) {
    return FindText(text, part) != std::string_view::npos;
}

namespace {

// Replaces non-overlapping matches left to right, resuming after each: "aaa" with "aa" to "b"
// gives "ba". An empty from returns the text unchanged, since it would match everywhere.
template <typename Finder>
std::string ReplaceWith(std::string_view text, std::string_view from, std::string_view to, Finder find) {
    if (from.empty())
        return std::string(text);
    std::string result;
    size_t start = 0;
    for (size_t pos = find(text, from, 0); pos != std::string_view::npos; pos = find(text, from, start)) {
        result.append(text.substr(start, pos - start));
        result.append(to);
        start = pos + from.size();
    }
    result.append(text.substr(start));
    return result;
}

} // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return ReplaceWith(text, from, to,
                       [](std::string_view t, std::string_view f, size_t at) { return t.find(f, at); });
}

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to) {
    // Case-insensitive: replacing "ABC" by "x" in "Abc abc" gives "x x".
    return ReplaceWith(text, from, to, FindText);
}

std::optional<int32_t> TryStrToInt(std::string_view text) {
    return ParseInteger<int32_t>(text);
}

std::optional<int64_t> TryStrToInt64(std::string_view text) {
    return ParseInteger<int64_t>(text);
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
    return TryStrToInt(text).value_or(def);
}

int64_t StrToInt64Def(std::string_view text, int64_t def) {
    return TryStrToInt64(text).value_or(def);
}

// BoolToStr writes true as "-1" and BoolToIntStr as "1"; StrToBoolDef reads both back as true,
// since any non-zero number counts.
std::string BoolToStr(bool value) {
    return value ? "-1" : "0";
}

std::string BoolToIntStr(bool value) {
    return value ? "1" : "0";
}

// Numbers are tried first, hex included, so "0x0" is false; then true/yes and false/no in any
// case; anything else gives def. Trailing blanks defeat the number parse, so "1 " gives def.
bool StrToBoolDef(std::string_view text, bool def) {
    if (const auto number = TryStrToInt64(text))
        return *number != 0;
    const std::string_view trimmed = TrimView(text);
    if (SameText(trimmed, "true") || SameText(trimmed, "yes"))
        return true;
    if (SameText(trimmed, "false") || SameText(trimmed, "no"))
        return false;
    return def;
}

// Reads the numeric locale from the environment on this thread only through uselocale, then
// restores the thread's previous locale, leaving the process locale untouched; if that locale
// cannot be made, the current one's separator is used.
std::string GetRegionalDecimalSeparator() {
    locale_t regional = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (regional == static_cast<locale_t>(0))
        return localeconv()->decimal_point;
    locale_t previous = uselocale(regional);
    std::string separator = localeconv()->decimal_point;
    uselocale(previous);
    freelocale(regional);
    return separator;
}

// Wraps the text in single quotes for a POSIX shell; each embedded quote becomes '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace zandolin
