/*
 * Builds SQLite expression text for T-SQL's DATEPART, DATEADD and DATEDIFF, and for the current
 * local time. Each public function maps the part name through PartOf to a TDatePart, then
 * assembles the SQL from strftime, julianday, date and printf around the caller's date
 * expressions. Those expressions are pasted in as text, so a single argument can appear several
 * times in the result. Unknown part names, and parts that have no case in a function's switch,
 * throw EViewNotTranslated through Refuse.
 */
#include "schema/UViewDateFunctions.h"

#include "base/UStrUtil.h"
#include "schema/UViewTranslationError.h"

#include <array>
#include <fmt/format.h>

namespace zandolin {

namespace {

// Other stands for any name that PartOf cannot map; every switch below refuses it in its default
// branch.
enum class TDatePart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Other };

struct TPartName {
    std::string_view Name;
    TDatePart Part;
};

// PartOf compares these names in any letter case through SameText, and "s" for seconds is matched
// separately after this table. The array size of 27 must equal the number of entries.
constexpr std::array<TPartName, 27> PartNames = {{
    {"year", TDatePart::Year},       {"yy", TDatePart::Year},
    {"yyyy", TDatePart::Year},       {"quarter", TDatePart::Quarter},
    {"qq", TDatePart::Quarter},      {"q", TDatePart::Quarter},
    {"month", TDatePart::Month},     {"mm", TDatePart::Month},
    {"m", TDatePart::Month},         {"dayofyear", TDatePart::DayOfYear},
    {"dy", TDatePart::DayOfYear},    {"y", TDatePart::DayOfYear},
    {"day", TDatePart::Day},         {"dd", TDatePart::Day},
    {"d", TDatePart::Day},           {"week", TDatePart::Week},
    {"wk", TDatePart::Week},         {"ww", TDatePart::Week},
    {"weekday", TDatePart::Weekday}, {"dw", TDatePart::Weekday},
    {"hour", TDatePart::Hour},       {"hh", TDatePart::Hour},
    {"minute", TDatePart::Minute},   {"mi", TDatePart::Minute},
    {"n", TDatePart::Minute},        {"second", TDatePart::Second},
    {"ss", TDatePart::Second},
}};

// This is a linear search in which the first matching entry wins. For example, "MM" gives Month,
// "s" gives Second, and "ms" gives Other.
TDatePart PartOf(std::string_view name) {
    for (const TPartName& p : PartNames)
        if (SameText(p.Name, name))
            return p.Part;
    if (SameText(name, "s"))
        return TDatePart::Second;
    return TDatePart::Other;
}

[[noreturn]] void Refuse(std::string_view function, std::string_view part) {
    // The message reads, for example, "DATEPART with the date part week".
    throw EViewNotTranslated(fmt::format("{} with the date part {}", function, part));
}

std::string Field(std::string_view format, const std::string& date) {
    // strftime returns text, so the cast makes '%m' on a February date give the integer 2 rather
    // than '02'.
    return fmt::format("CAST(strftime('{}', {}) AS INTEGER)", format, date);
}

// Whole days between the two dates' midnights.
std::string DayDiff(const std::string& from, const std::string& to) {
    // date() drops the time of day, so 2024-01-01 23:59 to 2024-01-02 00:01 counts as 1 day even
    // though only two minutes pass.
    return fmt::format("CAST(julianday(date({})) - julianday(date({})) AS INTEGER)", to, from);
}

std::string MonthNumber(const std::string& date) {
    // Counting months from year zero lets a month difference come from one subtraction. For
    // example, 2024-01 gives 24289 and 2023-12 gives 24288, a difference of 1.
    return fmt::format("({} * 12 + {})", Field("%Y", date), Field("%m", date));
}

std::string AddMonths(const std::string& months, const std::string& date) {
    // SQL Server keeps the day but stops at the end of a shorter month (Jan 31 + 1 month is Feb 29);
    // SQLite would run into the next month, so the day is added to the month's first day, capped.
    const std::string shift = fmt::format("printf('%+d months', {})", months);
    // Finds the last day of the target month. Tracing 2024-01-31 plus 1 month: start of month
    // gives 2024-01-01, then +1 months gives 2024-02-01, +1 month gives 2024-03-01, and -1 day
    // gives 2024-02-29, so the value is 29.
    const std::string lastDay = fmt::format(
        "CAST(strftime('%d', {}, 'start of month', {}, '+1 month', '-1 day') AS INTEGER)", date, shift);
    // The date goes to the target month's first day and then adds min(day, lastDay) - 1 days, so
    // min(31, 29) - 1 = 28 gives 2024-02-29. substr(date, 11) appends whatever follows the
    // ten-character date, which keeps a time part unchanged.
    return fmt::format(
        "(date({0}, 'start of month', {1}, printf('+%d days', min({2}, {3}) - 1)) || substr({0}, 11))", date,
        shift, Field("%d", date), lastDay);
}

} // namespace

std::string DatePartSql(std::string_view part, const std::string& date) {
    switch (PartOf(part)) {
    case TDatePart::Year:
        return Field("%Y", date);
    case TDatePart::Quarter:
        // Integer division maps months to quarters: (1 + 2) / 3 = 1, (4 + 2) / 3 = 2, and (12 + 2)
        // / 3 = 4.
        return fmt::format("(({} + 2) / 3)", Field("%m", date));
    case TDatePart::Month:
        return Field("%m", date);
    case TDatePart::DayOfYear:
        return Field("%j", date);
    case TDatePart::Day:
        return Field("%d", date);
    case TDatePart::Hour:
        return Field("%H", date);
    case TDatePart::Minute:
        return Field("%M", date);
    case TDatePart::Second:
        return Field("%S", date);
    // This branch also catches Other, so unknown names are refused here as well.
    default: // week and weekday depend on the session's first day of the week
        Refuse("DATEPART", part);
    }
}

std::string DateAddSql(std::string_view part, const std::string& number, const std::string& date) {
    // Casting the count to an integer keeps printf's %+d valid when the number is written as 1.5
    // or as text.
    const std::string whole = fmt::format("CAST({} AS INTEGER)", number);
    const auto addDays = [&](const std::string& days) {
        // date() drops the time of day, and substr(date, 11) puts back whatever followed the date
        // part.
        return fmt::format("(date({0}, printf('%+d days', {1})) || substr({0}, 11))", date, days);
    };
    const auto addTime = [&](std::string_view unit) {
        // strftime keeps only whole seconds, so substr(date, 20) reattaches what followed them,
        // such as ".997".
        return fmt::format("(strftime('%Y-%m-%d %H:%M:%S', {0}, printf('%+d {1}', {2})) || substr({0}, 20))",
                           date, unit, whole);
    };
    switch (PartOf(part)) {
    case TDatePart::Year:
        return AddMonths(whole + " * 12", date);
    case TDatePart::Quarter:
        return AddMonths(whole + " * 3", date);
    case TDatePart::Month:
        return AddMonths(whole, date);
    // Adding DAYOFYEAR or WEEKDAY units adds days, the same as adding DAY units.
    case TDatePart::DayOfYear:
    case TDatePart::Day:
    case TDatePart::Weekday:
        return addDays(whole);
    case TDatePart::Week:
        return addDays(whole + " * 7");
    case TDatePart::Hour:
        return addTime("hours");
    case TDatePart::Minute:
        return addTime("minutes");
    case TDatePart::Second:
        return addTime("seconds");
    default:
        Refuse("DATEADD", part);
    }
}

// DATEDIFF counts the boundaries of the part crossed between the two dates.
std::string DateDiffSql(std::string_view part, const std::string& from, const std::string& to) {
    const auto diff = [&](std::string_view format) {
        return fmt::format("({} - {})", Field(format, to), Field(format, from));
    };
    // Whole days times 24, plus the difference in hour fields. From 10:00 on one day to 09:00 on
    // the next, this gives 1 * 24 + (9 - 10) = 23.
    const std::string hours = fmt::format("({} * 24 + {})", DayDiff(from, to), diff("%H"));
    const std::string minutes = fmt::format("({} * 60 + {})", hours, diff("%M"));
    switch (PartOf(part)) {
    case TDatePart::Year:
        return diff("%Y");
    case TDatePart::Quarter:
        // Numbers each quarter as year * 4 + (month - 1) / 3. From 2023-12 (8092 + 3) to 2024-01
        // (8096 + 0), the result is 1.
        return fmt::format("(({} * 4 + ({} - 1) / 3) - ({} * 4 + ({} - 1) / 3))", Field("%Y", to),
                           Field("%m", to), Field("%Y", from), Field("%m", from));
    case TDatePart::Month:
        return fmt::format("({} - {})", MonthNumber(to), MonthNumber(from));
    case TDatePart::DayOfYear:
    case TDatePart::Day:
        return DayDiff(from, to);
    case TDatePart::Hour:
        return hours;
    case TDatePart::Minute:
        return minutes;
    case TDatePart::Second:
        return fmt::format("({} * 60 + {})", minutes, diff("%S"));
    default:
        Refuse("DATEDIFF", part);
    }
}

std::string NowSql() {
    // %f gives seconds with three decimals, matching the stored datetime layout.
    return "strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')";
}

} // namespace zandolin
