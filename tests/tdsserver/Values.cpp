/*
 * Parses and formats the text forms of values: decimals as Int128 integers scaled by a power of
 * ten, date and time stamps in 100 ns ticks with an optional offset, GUIDs in wire byte order, and
 * uppercase hex. The parsers trim blanks, accept only the whole string, and return nothing on any
 * error rather than throwing. Date arithmetic uses a signed day count whose zero is the Unix epoch
 * day, and DaysFromCivil and CivilFromDays are exact inverses. The private helpers advance a
 * shared index through the string, so each one starts where the last stopped.
 */
#include "Values.h"

#include <cctype>
#include <fmt/format.h>

namespace zandolin::tds {

namespace {

// 10^38 is one more than the largest 38-digit magnitude; ParseScaled rejects any value that
// reaches it.
const Int128 Limit38 = [] {
    Int128 v = 1;
    for (int i = 0; i < 38; ++i)
        v *= 10;
    return v;
}();

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly n digits at s[i].
bool Digits(std::string_view s, size_t& i, int n, int& out) {
    out = 0;
    for (int k = 0; k < n; ++k, ++i) {
        if (i >= s.size() || !Digit(s[i]))
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Reads one or two digits.
bool ShortNumber(std::string_view s, size_t& i, int& out) {
    if (i >= s.size() || !Digit(s[i]))
        return false;
    out = s[i++] - '0';
    if (i < s.size() && Digit(s[i]))
        out = out * 10 + (s[i++] - '0');
    return true;
}

// Years 1 to 9999 with the Gregorian leap rule, so February has 29 days only in leap years.
bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap);
}

// Accepts yyyy-m-d or yyyy/m/d, with the same separator twice and one- or two-digit month and day,
// or the eight-digit form yyyymmdd.
bool ParseDatePart(std::string_view s, size_t& i, Timestamp& t) {
    if (!Digits(s, i, 4, t.Year))
        return false;
    if (i < s.size() && (s[i] == '-' || s[i] == '/')) {
        char sep = s[i++];
        if (!ShortNumber(s, i, t.Month) || i >= s.size() || s[i++] != sep || !ShortNumber(s, i, t.Day))
            return false;
    } else if (!Digits(s, i, 2, t.Month) || !Digits(s, i, 2, t.Day)) {
        return false;
    }
    t.HasDate = true;
    return ValidDate(t.Year, t.Month, t.Day);
}

// Accepts h:mm or hh:mm, with optional :ss and a fraction. Up to seven fraction digits become 100
// ns ticks, an eighth digit of 5 or more rounds up, and further digits are skipped. For example
// .12345678 gives 1234568 ticks. Ranges are checked only after the whole time is read.
bool ParseTimePart(std::string_view s, size_t& i, Timestamp& t) {
    int h = 0, m = 0, sec = 0;
    if (!ShortNumber(s, i, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, m))
        return false;
    int64_t fraction = 0;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!Digits(s, i, 2, sec))
            return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            int64_t scale = TicksPerSecond;
            int64_t roundUp = 0;
            for (int k = 0; i < s.size() && Digit(s[i]); ++i, ++k) {
                if (k < 7) {
                    scale /= 10;
                    fraction += (s[i] - '0') * scale;
                } else if (k == 7) {
                    roundUp = s[i] >= '5';
                }
            }
            fraction += roundUp;
        }
    }
    if (h > 23 || m > 59 || sec > 59)
        return false;
    t.Ticks = (int64_t(h) * 3600 + m * 60 + sec) * TicksPerSecond + fraction;
    t.HasTime = true;
    return true;
}

// After spaces, the end of the string means no offset. Z sets HasOffset and leaves OffsetMinutes
// as it was. Otherwise a sign and h:mm up to 14:59 are required.
bool ParseOffsetPart(std::string_view s, size_t& i, Timestamp& t) {
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i >= s.size())
        return true;
    if (s[i] == 'Z' || s[i] == 'z') {
        ++i;
        t.HasOffset = true;
        return true;
    }
    if (s[i] != '+' && s[i] != '-')
        return false;
    int sign = s[i++] == '-' ? -1 : 1;
    int h = 0, m = 0;
    if (!ShortNumber(s, i, h) || i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, m) || h > 14 || m > 59)
        return false;
    t.OffsetMinutes = sign * (h * 60 + m);
    t.HasOffset = true;
    return true;
}

} // namespace

// Returns the number times 10^scale as an integer, rounded half away from zero on the first
// dropped digit. Example: "1.5e2" at scale 2 has digits 15 and point position 1, so intDigits is 5
// and the value is 15000, meaning 150.00. Text with no digit, such as ".", fails, while ".5" is
// accepted.
std::optional<Int128> ParseScaled(std::string_view text, int scale) {
    std::string_view s = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    std::string digits;
    int pointPos = -1;
    for (; i < s.size() && (Digit(s[i]) || s[i] == '.'); ++i) {
        if (s[i] == '.') {
            if (pointPos >= 0)
                return std::nullopt;
            pointPos = int(digits.size());
        } else {
            digits += s[i];
        }
    }
    if (digits.empty())
        return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        int sign = 1;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            sign = s[i++] == '-' ? -1 : 1;
        if (i >= s.size() || !Digit(s[i]))
            return std::nullopt;
        for (; i < s.size() && Digit(s[i]); ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1000);
        exponent *= sign;
    }
    if (i != s.size())
        return std::nullopt;
    // Position of the decimal point after applying the exponent and the wanted scale.
    int intDigits = (pointPos < 0 ? int(digits.size()) : pointPos) + exponent + scale;
    Int128 value = 0;
    bool roundUp = false;
    for (int k = 0; k < int(digits.size()); ++k) {
        if (k < intDigits) {
            value = value * 10 + (digits[k] - '0');
            if (value >= Limit38)
                return std::nullopt;
        } else if (k == intDigits) {
            roundUp = digits[k] >= '5';
        }
    }
    for (int k = int(digits.size()); k < intDigits; ++k) {
        value *= 10;
        if (value >= Limit38)
            return std::nullopt;
    }
    value += roundUp;
    if (value >= Limit38)
        return std::nullopt;
    return negative ? -value : value;
}

// Zeros are added so at least one digit precedes the point: 5 at scale 2 becomes "005" and then
// "0.05".
std::string FormatScaled(Int128 value, int scale) {
    bool negative = value < 0;
    unsigned __int128 v = negative ? -(unsigned __int128)value : (unsigned __int128)value;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    while (int(digits.size()) <= scale)
        digits.insert(digits.begin(), '0');
    if (scale > 0)
        digits.insert(digits.end() - scale, '.');
    return negative ? "-" + digits : digits;
}

std::optional<Timestamp> ParseTimestamp(std::string_view text) {
    std::string_view s = Trim(text);
    Timestamp t;
    size_t i = 0;
    // Four digits followed by a separator or a fifth digit mean a date comes first; otherwise the
    // whole text must be a time.
    bool dateFirst = s.size() >= 5 && Digit(s[0]) && Digit(s[1]) && Digit(s[2]) && Digit(s[3]) &&
                     (s[4] == '-' || s[4] == '/' || Digit(s[4]));
    if (dateFirst) {
        if (!ParseDatePart(s, i, t))
            return std::nullopt;
        // A space or T not followed by a digit is left in place, for ParseOffsetPart to accept or
        // reject.
        if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) {
            size_t at = i + 1;
            while (at < s.size() && s[at] == ' ')
                ++at;
            if (at < s.size() && Digit(s[at])) {
                i = at;
                if (!ParseTimePart(s, i, t))
                    return std::nullopt;
            }
        }
    } else if (!ParseTimePart(s, i, t)) {
        return std::nullopt;
    }
    if (!ParseOffsetPart(s, i, t) || i != s.size())
        return std::nullopt;
    return t;
}

// Fraction digits are cut off, not rounded: 1234567 ticks at 3 digits print as .123.
std::string FormatTimestamp(const Timestamp& t, int digits, bool date, bool time, bool offset) {
    std::string out;
    if (date)
        out = fmt::format("{:04}-{:02}-{:02}", t.Year, t.Month, t.Day);
    if (time) {
        int64_t seconds = t.Ticks / TicksPerSecond;
        if (!out.empty())
            out += ' ';
        out += fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
        if (digits > 0) {
            int64_t fraction = t.Ticks % TicksPerSecond;
            for (int k = digits; k < 7; ++k)
                fraction /= 10;
            out += fmt::format(".{:0{}}", fraction, digits);
        }
    }
    if (offset) {
        int m = t.OffsetMinutes;
        out += fmt::format(" {}{:02}:{:02}", m < 0 ? '-' : '+', std::abs(m) / 60, std::abs(m) % 60);
    }
    return out;
}

// Counts years from March so the leap day falls last, groups years into 400-year eras of 146097
// days, and floors the era for negative years. Tracing the Unix epoch day gives era 4 and doe
// 135080, and 584388 + 135080 - 719468 is 0.
int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: it rebuilds the era, year, March-based day and month, then moves
// January and February back into the following year.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Takes 36 characters, or 38 inside braces, with hyphens at 8, 13, 18 and 23. All groups have even
// lengths, so every hex pair read through ++i stays within one group.
std::optional<std::string> ParseGuid(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36)
        return std::nullopt;
    uint8_t b[16];
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-')
                return std::nullopt;
            continue;
        }
        int high = HexDigit(s[i]), low = HexDigit(s[++i]);
        if (high < 0 || low < 0)
            return std::nullopt;
        b[n++] = uint8_t(high << 4 | low);
    }
    // The first three groups travel little-endian.
    std::string wire(16, '\0');
    // Reverses the bytes of the first three groups (4, 2 and 2 bytes) and keeps the last 8 in
    // order.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int k = 0; k < 16; ++k)
        wire[size_t(k)] = char(b[order[k]]);
    return wire;
}

// Undoes ParseGuid's byte order and prints the uppercase hyphenated form.
std::string FormatGuid(const uint8_t* w) {
    return fmt::format("{:02X}{:02X}{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-{:02X}{:02X}-"
                       "{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}",
                       w[3], w[2], w[1], w[0], w[5], w[4], w[7], w[6], w[8], w[9], w[10], w[11], w[12], w[13],
                       w[14], w[15]);
}

// Two uppercase hex digits per byte, with no prefix.
std::string HexUpper(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

} // namespace zandolin::tds
