/*
 * Writes dates, times, second fractions and time-zone offsets digit by digit into a caller's
 * buffer. Each string variant runs the same writers over a stack buffer and copies only the range
 * they wrote. The time stamp writer chains the date, time and fraction writers, and the offset
 * writer continues from where it ends. The other functions stand alone: elapsed and remaining
 * times, file-name templates, and tests for marker texts.
 */
#include "formats/UValueTexts.h"

#include "base/UStrUtil.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <utility>

namespace zandolin {

namespace {

// `value` in at least `width` digits, zeros first, as "{:0<width>d}" writes it.
char* WritePadded(char* out, int value, int width) {
    // Limits[width] is the first value that needs more than width digits, so only a value that
    // fits takes the digit loop (7 in width 2 gives "07"). A negative or wider value goes to fmt,
    // which pads to at least width and never cuts, so year 12345 stays "12345".
    static constexpr int Limits[] = {1, 10, 100, 1000, 10000};
    if (value < 0 || width > 4 || value >= Limits[width])
        return fmt::format_to(out, "{:0{}d}", value, width);
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + width;
}

} // namespace

char* WriteDateText(char* out, int year, int month, int day) {
    out = WritePadded(out, year, 4);
    *out++ = '-';
    out = WritePadded(out, month, 2);
    *out++ = '-';
    return WritePadded(out, day, 2);
}

char* WriteTimeText(char* out, int hour, int minute, int second) {
    out = WritePadded(out, hour, 2);
    *out++ = ':';
    out = WritePadded(out, minute, 2);
    *out++ = ':';
    return WritePadded(out, second, 2);
}

char* WriteFractionText(char* out, uint32_t nanoseconds) {
    // Values of one second or more wrap modulo one second, so nine digits always hold what is
    // left.
    uint32_t rest = nanoseconds % 1000000000u;
    *out++ = '.';
    char digits[9];
    for (int i = 8; i >= 0; --i, rest /= 10)
        digits[i] = static_cast<char>('0' + rest % 10);
    // Trailing zeros are dropped, but one digit always stays: 5,000,000 ns makes the digits
    // 005000000 and the text ".005", and 0 ns makes ".0".
    int used = 9;
    while (used > 1 && digits[used - 1] == '0')
        --used;
    for (int i = 0; i < used; ++i)
        *out++ = digits[i];
    return out;
}

char* WriteTimeStampText(char* out, const TTimeStampParts& value) {
    out = WriteDateText(out, value.Year, value.Month, value.Day);
    *out++ = ' ';
    out = WriteTimeText(out, value.Hour, value.Minute, value.Second);
    return WriteFractionText(out, value.Fraction);
}

char* WriteOffsetText(char* out, int offsetHour, int offsetMinute) {
    *out++ = ' ';
    *out++ = offsetHour < 0 || offsetMinute < 0 ? '-' : '+';
    // The sign is '-' when either part is negative, and both parts are then written without a
    // sign: -5 and -30 give " -05:30", and 0 and -30 give " -00:30".
    out = WritePadded(out, std::abs(offsetHour), 2);
    *out++ = ':';
    return WritePadded(out, std::abs(offsetMinute), 2);
}

std::string FormatDateText(int year, int month, int day) {
    char text[TimeStampTextRoom];
    return std::string(text, WriteDateText(text, year, month, day));
}

std::string FormatTimeText(int hour, int minute, int second) {
    char text[TimeStampTextRoom];
    return std::string(text, WriteTimeText(text, hour, minute, second));
}

std::string FormatDateTimeText(const TTimeStampParts& value) {
    return FormatDateText(value.Year, value.Month, value.Day) + " " +
           FormatTimeText(value.Hour, value.Minute, value.Second);
}

std::string FormatFractionText(uint32_t nanoseconds) {
    char text[TimeStampTextRoom];
    return std::string(text, WriteFractionText(text, nanoseconds));
}

std::string FormatTimeStampText(const TTimeStampParts& value) {
    char text[TimeStampTextRoom];
    return std::string(text, WriteTimeStampText(text, value));
}

std::string FormatTimeStampOffsetText(const TTimeStampParts& value, int offsetHour, int offsetMinute) {
    char text[TimeStampTextRoom];
    char* end = WriteTimeStampText(text, value);
    return std::string(text, WriteOffsetText(end, offsetHour, offsetMinute));
}

std::string FormatElapsedTime(int64_t milliseconds) {
    // Rounding the total first keeps "00:00:60" from appearing for 59.5 seconds.
    const int64_t seconds = (milliseconds + 500) / 1000;
    // Hours are not wrapped at any limit: 360,000,000 ms gives "100:00:00".
    return fmt::format("{:02d}:{:02d}:{:02d}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

int64_t RemainingTimeMs(int64_t elapsedMs, int64_t total, int64_t done) {
    if (total == 0 || done == 0)
        return 0;
    // Projects the total duration as elapsedMs times total over done, computed in double, and
    // subtracts the time already elapsed: 30,000 ms for 25 of 100 items projects 120,000 ms and
    // leaves 90,000.
    return std::llround(static_cast<double>(elapsedMs) * static_cast<double>(total) /
                        static_cast<double>(done)) -
           elapsedMs;
}

std::string ExpandFileNameTemplate(std::string_view text, const std::tm& now) {
    if (text.find('#') == std::string_view::npos)
        return std::string(text);
    // std::tm counts years from 1900 and months from 0, which is why the two additions are needed.
    const std::array<std::pair<std::string_view, std::string>, 6> placeholders = {{
        {"#yyyy#", fmt::format("{:04d}", now.tm_year + 1900)},
        {"#mm#", fmt::format("{:02d}", now.tm_mon + 1)},
        {"#dd#", fmt::format("{:02d}", now.tm_mday)},
        {"#hh#", fmt::format("{:02d}", now.tm_hour)},
        {"#mi#", fmt::format("{:02d}", now.tm_min)},
        {"#ss#", fmt::format("{:02d}", now.tm_sec)},
    }};
    std::string result(text);
    for (const auto& [placeholder, value] : placeholders)
        result = ReplaceText(result, placeholder, value);
    return result;
}

std::string ExpandFileNameTemplate(std::string_view text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct instead of a shared one, so callers on different threads
    // do not overwrite each other's time.
    localtime_r(&now, &local);
    return ExpandFileNameTemplate(text, local);
}

bool IsSizedCharType(std::string_view typeText) {
    // The three parts are only searched for, in any order, and letter case counts: "nvarchar(max)"
    // is true through its "varchar", while "VARCHAR(10)" and "char(10)" are false.
    return typeText.find("varchar") != std::string_view::npos &&
           typeText.find('(') != std::string_view::npos && typeText.find(')') != std::string_view::npos;
}

bool IsNullText(std::string_view text) {
    return text == "null" || text == "(null)";
}

bool IsNotApplicableText(std::string_view text) {
    return text.empty() || text == "-" || text == "--" || SameText(text, "N/A");
}

std::optional<bool> BooleanOfWord(std::string_view text) {
    struct TBooleanWord {
        std::string_view Word;
        bool Value;
    };
    static constexpr std::array<TBooleanWord, 10> Words = {{{"true", true},
                                                            {"false", false},
                                                            {"t", true},
                                                            {"f", false},
                                                            {"yes", true},
                                                            {"no", false},
                                                            {"y", true},
                                                            {"n", false},
                                                            {"on", true},
                                                            {"off", false}}};
    // The first matching word decides, and the one-letter words make texts such as "y" or "n"
    // booleans too.
    for (const TBooleanWord& word : Words)
        if (SameText(text, word.Word))
            return word.Value;
    return std::nullopt;
}

} // namespace zandolin
