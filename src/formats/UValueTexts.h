#pragma once
// Small text helpers for values that readers, writers and progress reports share: the fixed date
// and time texts the readers write, elapsed-time texts, file-name templates and marker texts.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zandolin {

// A date and time with its fraction of a second in nanoseconds (the ODBC time stamp layout).
struct TTimeStampParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    uint32_t Fraction = 0; // nanoseconds, 0 to 999,999,999
};

// "yyyy-mm-dd", "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss".
std::string FormatDateText(int year, int month, int day);
std::string FormatTimeText(int hour, int minute, int second);
std::string FormatDateTimeText(const TTimeStampParts& value);

// The fraction written exactly: ".123", ".005", ".1234567", and ".0" for none. A bare integer
// would turn 5 ms into ".5".
std::string FormatFractionText(uint32_t nanoseconds);

// "yyyy-mm-dd hh:nn:ss" + the fraction.
std::string FormatTimeStampText(const TTimeStampParts& value);

// The time stamp text, a blank, then the offset as "+05:30" or "-05:30". Hours and minutes of a
// negative offset are both negative or zero, as ODBC delivers them.
std::string FormatTimeStampOffsetText(const TTimeStampParts& value, int offsetHour, int offsetMinute);

// The same texts written into a caller's buffer, for the read loop where a value must not allocate.
// Each returns the end of what it wrote; TimeStampTextRoom characters always suffice for a time stamp
// with its offset, whatever the parts hold.
inline constexpr size_t TimeStampTextRoom = 96;
char* WriteDateText(char* out, int year, int month, int day);
char* WriteTimeText(char* out, int hour, int minute, int second);
char* WriteFractionText(char* out, uint32_t nanoseconds);
char* WriteTimeStampText(char* out, const TTimeStampParts& value);
// " +05:30" or " -05:30", the blank first.
char* WriteOffsetText(char* out, int offsetHour, int offsetMinute);

// Milliseconds as "hh:mm:ss", rounded to the nearest second.
std::string FormatElapsedTime(int64_t milliseconds);

// The time still to go when done of total items took elapsedMs; 0 while either count is 0.
int64_t RemainingTimeMs(int64_t elapsedMs, int64_t total, int64_t done);

// Replaces "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#" (any letter case) by the parts of
// the given local time.
std::string ExpandFileNameTemplate(std::string_view text, const std::tm& now);
// The same with the current local time.
std::string ExpandFileNameTemplate(std::string_view text);

// A database type with a length, such as "varchar(50)" or "nvarchar(max)".
bool IsSizedCharType(std::string_view typeText);

// The fixed markers that stand for a NULL value: "null" and "(null)".
bool IsNullText(std::string_view text);

// Empty, "-", "--" and "N/A" (any letter case) mean "no value given".
bool IsNotApplicableText(std::string_view text);

// The words that name a boolean ("true", "t", "yes", "y", "on" and their opposites, any letter case);
// nothing for any other text.
std::optional<bool> BooleanOfWord(std::string_view text);

} // namespace zandolin
