#include "formats/UValueTexts.h"

#include "app/UStrUtil.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <utility>

namespace zandolin {

std::string FormatDateText(int year, int month, int day) {
    return fmt::format("{:04d}-{:02d}-{:02d}", year, month, day);
}

std::string FormatTimeText(int hour, int minute, int second) {
    return fmt::format("{:02d}:{:02d}:{:02d}", hour, minute, second);
}

std::string FormatDateTimeText(const TTimeStampParts& value) {
    return FormatDateText(value.Year, value.Month, value.Day) + " " +
           FormatTimeText(value.Hour, value.Minute, value.Second);
}

std::string FormatFractionText(uint32_t nanoseconds) {
    std::string digits = fmt::format("{:09d}", nanoseconds % 1000000000u);
    size_t last = digits.find_last_not_of('0');
    digits.resize(last == std::string::npos ? 1 : last + 1);
    return "." + digits;
}

std::string FormatTimeStampText(const TTimeStampParts& value) {
    return FormatDateTimeText(value) + FormatFractionText(value.Fraction);
}

std::string FormatTimeStampOffsetText(const TTimeStampParts& value, int offsetHour, int offsetMinute) {
    const char sign = offsetHour < 0 || offsetMinute < 0 ? '-' : '+';
    return fmt::format("{} {}{:02d}:{:02d}", FormatTimeStampText(value), sign, std::abs(offsetHour),
                       std::abs(offsetMinute));
}

std::string FormatElapsedTime(int64_t milliseconds) {
    // Rounding the total first keeps "00:00:60" from appearing for 59.5 seconds.
    const int64_t seconds = (milliseconds + 500) / 1000;
    return fmt::format("{:02d}:{:02d}:{:02d}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

int64_t RemainingTimeMs(int64_t elapsedMs, int64_t total, int64_t done) {
    if (total == 0 || done == 0)
        return 0;
    return std::llround(static_cast<double>(elapsedMs) * static_cast<double>(total) /
                        static_cast<double>(done)) -
           elapsedMs;
}

std::string ExpandFileNameTemplate(std::string_view text, const std::tm& now) {
    if (text.find('#') == std::string_view::npos)
        return std::string(text);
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
    localtime_r(&now, &local);
    return ExpandFileNameTemplate(text, local);
}

bool IsSizedCharType(std::string_view typeText) {
    return typeText.find("varchar") != std::string_view::npos &&
           typeText.find('(') != std::string_view::npos && typeText.find(')') != std::string_view::npos;
}

bool IsNullText(std::string_view text) {
    return text == "null" || text == "(null)";
}

bool IsNotApplicableText(std::string_view text) {
    return text.empty() || text == "-" || text == "--" || SameText(text, "N/A");
}

} // namespace zandolin
