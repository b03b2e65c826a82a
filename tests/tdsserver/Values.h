#pragma once
// Exact value conversions between the texts stored in SQLite and the parts the wire needs:
// scaled decimals (never through a double), timestamps with 100 ns ticks and offsets, GUIDs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandolin::tds {

using Int128 = __int128;

// "12.345", "-0.5", "1e3" as an integer scaled by 10^scale, rounded half away from zero;
// nothing when the text is not a number or does not fit 38 digits.
std::optional<Int128> ParseScaled(std::string_view text, int scale);
std::string FormatScaled(Int128 value, int scale);

struct Timestamp {
    int Year = 1900, Month = 1, Day = 1;
    int64_t Ticks = 0; // 100 ns units since midnight
    int OffsetMinutes = 0;
    bool HasDate = false, HasTime = false, HasOffset = false;
};

// ISO forms: "2024-02-29", "20240229", "2024-02-29 13:14:15.1234567", "2024-02-29T13:14:15",
// "13:14:15.5", "... -05:30", "...Z".
std::optional<Timestamp> ParseTimestamp(std::string_view text);
// Canonical stored text with `digits` fraction digits (0..7); the date and the offset as asked.
std::string FormatTimestamp(const Timestamp& t, int digits, bool date, bool time, bool offset);

constexpr int64_t TicksPerSecond = 10'000'000;
constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;

// Days since 1970-01-01 and back.
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);

// "6F9619FF-8B86-D011-B42D-00C04FC964FF" (braces optional) to the 16 bytes in the order of the wire.
std::optional<std::string> ParseGuid(std::string_view text);
std::string FormatGuid(const uint8_t* wireBytes);

std::string HexUpper(const uint8_t* p, size_t n);
// Value of a hexadecimal digit, -1 for any other character.
inline int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

} // namespace zandolin::tds
