/*
 * Checks tasks and their triggers, describes triggers as text, converts a task's program,
 * parameters and folder to one shell command and back, and finds a trigger's next run time.
 * Validate checks the task's own fields and then ValidateTrigger. ShellCommand and
 * ParseShellCommand are inverses, with TakeQuotedWord reading back the quoting. NextRunTime steps
 * through local days with mktime and asks FiresOnDay, which uses InCycle, DayNumber and CycleOf to
 * apply the start date and "every n". The code keeps no state beyond constant tables.
 */
#include "platform/cron/UScheduledTask.h"

#include "base/UStrUtil.h"

#include <fmt/format.h>

namespace zandolin {

namespace {

// Indexed by TTriggerKind, so the order must follow the enum; the array size ties the count to
// TriggerKindCount.
constexpr std::array<const char*, TriggerKindCount> KindNames = {
    "One time",
    "Daily",
    "Weekly",
    "Monthly",
    "At system start",
    "At logon",
    "On idle",
    "On connection to user session",
    "On disconnect from user session",
    "On workstation lock",
    "On workstation unlock",
};

std::string ClockText(const TTaskTrigger& trigger) {
    return fmt::format("{:02}:{:02}", trigger.Hour, trigger.Minute);
}

std::string DateText(const TCalendarDate& date) {
    return fmt::format("{:04}-{:02}-{:02}", date.Year, date.Month, date.Day);
}

// Bounds Every in ValidateTrigger and also sets how many days NextRunTime searches.
constexpr int MaxEvery = 99;

// " from 2026-12-14" while the start date is still to come or "every n" counts from it.
std::string From(const TTaskTrigger& trigger) {
    return HasStartDate(trigger) ? " from " + DateText(trigger.StartDate) : "";
}

// Bit 0 is Sunday, matching WeekDayNames, so bits 1 and 5 give "Mon, Fri".
std::string WeekDaysText(const std::bitset<7>& days) {
    std::string text;
    for (int day = 0; day < 7; ++day)
        if (days[day])
            text += (text.empty() ? "" : ", ") + std::string(WeekDayNames[day]);
    return text;
}

// Checks bytes 0x00 to 0x1f and 0x7f, which covers tab and newline; bytes of multibyte UTF-8 are
// 0x80 or more, so non-ASCII text passes.
bool HasControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// mktime normalizes out-of-range fields, so 2026-02-30 turns into March 2 and the day and month
// comparison rejects it; noon and tm_isdst -1 keep a daylight-saving shift from moving the date.
bool IsValidDate(const TCalendarDate& date) {
    std::tm tm{};
    tm.tm_year = date.Year - 1900;
    tm.tm_mon = date.Month - 1;
    tm.tm_mday = date.Day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return date.Year >= 1970 && mktime(&tm) != -1 && tm.tm_mday == date.Day && tm.tm_mon == date.Month - 1;
}

// The trigger's own checks; empty when it can be scheduled.
std::string ValidateTrigger(const TTaskTrigger& trigger) {
    // The checks run in a fixed order and the first failure's message is returned.
    if (!TriggerKindAvailable(trigger.Kind))
        return std::string("The trigger \"") + TriggerKindName(trigger.Kind) +
               "\" is not available on this system.";
    if (trigger.Hour < 0 || trigger.Hour > 23 || trigger.Minute < 0 || trigger.Minute > 59)
        return "Please enter a time of day.";
    // A date is needed for a one-time task, for an explicit start date, and for Every above 1,
    // since the cycle counts from it; a missing date (Year 0) fails the 1970 check.
    if ((trigger.Kind == tkOnce || HasStartDate(trigger) || trigger.Every > 1) &&
        !IsValidDate(trigger.StartDate))
        return "Please enter the date of the task.";
    if (trigger.Every < 1 || trigger.Every > MaxEvery ||
        (trigger.Every > 1 && trigger.Kind != tkDaily && trigger.Kind != tkWeekly))
        return fmt::format("Please run the task every 1 to {} days or weeks.", MaxEvery);
    if (trigger.Kind == tkWeekly && trigger.DaysOfWeek.none())
        return "Please choose at least one day of the week.";
    // Bit 0 is masked out, so a set bit 0 alone still counts as no day chosen.
    if (trigger.Kind == tkMonthly && (trigger.DaysOfMonth & ~std::bitset<32>(1)).none())
        return "Please enter at least one day of the month.";
    return {};
}

std::tm LocalTime(std::time_t time) {
    std::tm tm{};
    localtime_r(&time, &tm);
    return tm;
}

// On or after the start date, and in the days or weeks that "every n" leaves.
bool InCycle(const TTaskTrigger& trigger, const std::tm& day) {
    // With no start date every day is in the cycle.
    if (!HasStartDate(trigger))
        return true;
    const int64_t start = DayNumber(trigger.StartDate);
    const int64_t today = DayNumber({day.tm_year + 1900, day.tm_mon + 1, day.tm_mday});
    const TCycle cycle = CycleOf(trigger);
    // today >= start keeps days of the start's week before the start date from firing. Daily,
    // every 3, start day 20000: day 20006 gives 6 / 1 % 3 == 0, so it fires.
    return today >= start && (today - cycle.FirstDay) / cycle.Days % trigger.Every == 0;
}

bool FiresOnDay(const TTaskTrigger& trigger, const std::tm& day) {
    if (!InCycle(trigger, day))
        return false;
    switch (trigger.Kind) {
    case tkDaily:
        return true;
    case tkWeekly:
        // tm_wday counts Sunday as 0, the same as DaysOfWeek; tm_mday indexes bits 1..31.
        return trigger.DaysOfWeek[day.tm_wday];
    case tkMonthly:
        return trigger.DaysOfMonth[day.tm_mday];
    default:
        return false;
    }
}

// The day is taken by value, so the caller's tm is not changed; tm_isdst -1 makes mktime choose
// daylight saving for this moment instead of keeping the copied flag.
std::time_t AtTriggerTime(std::tm day, const TTaskTrigger& trigger) {
    day.tm_hour = trigger.Hour;
    day.tm_min = trigger.Minute;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    return mktime(&day);
}

// One quoted word as ShellQuote writes it ('...' pieces and \' between them); moves past it.
std::optional<std::string> TakeQuotedWord(std::string_view& text) {
    std::string word;
    size_t i = 0;
    while (i < text.size() && text[i] != ' ') {
        if (text[i] == '\\' && i + 1 < text.size()) {
            word += text[i + 1];
            i += 2;
        } else if (text[i] == '\'') {
            const size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            word += text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            return std::nullopt;
        }
    }
    if (i == 0)
        return std::nullopt;
    text.remove_prefix(i);
    return word;
}

} // namespace

const std::array<const char*, 7> WeekDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Worked check: 1970-01-01 gives year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080,
// and 4 * 146097 + 135080 - 719468 = 0.
int64_t DayNumber(const TCalendarDate& date) {
    // the proleptic Gregorian calendar counted in eras of 400 years, March first
    const int64_t year = date.Year - (date.Month <= 2);
    // Makes the division floor for negative years, so each era starts on a multiple of 400.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March (March 0, January 10, February 11), so the leap day ends the year
    // and (153 * m + 2) / 5 gives the month starts.
    const int64_t dayOfYear = (153 * (date.Month + (date.Month > 2 ? -3 : 9)) + 2) / 5 + date.Day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool HasStartDate(const TTaskTrigger& trigger) {
    // Relies on the enum order, where tkDaily through tkMonthly are the only kinds with a start
    // date.
    return trigger.StartDate.Year != 0 && trigger.Kind >= tkDaily && trigger.Kind <= tkMonthly;
}

TCycle CycleOf(const TTaskTrigger& trigger) {
    const int64_t start = DayNumber(trigger.StartDate);
    if (trigger.Kind != tkWeekly)
        return {start, 1};
    // start % 7 lies in -6..6 for any sign, and + 11 keeps the sum positive. Day 0 gives 4
    // (Thursday), so FirstDay is the Sunday on or before the start.
    const int64_t weekDay = (start % 7 + 11) % 7; // 1970-01-01 was a Thursday; Sunday is 0
    return {start - weekDay, 7};
}

const char* TriggerKindName(TTriggerKind kind) {
    return KindNames[kind];
}

bool TriggerKindAvailable(TTriggerKind kind) {
    // Relies on the enum order: tkOnce through tkLogon can be scheduled, the event kinds after
    // them cannot.
    return kind <= tkLogon;
}

std::string DescribeTrigger(const TTaskTrigger& trigger) {
    const std::string at = " at " + ClockText(trigger);
    switch (trigger.Kind) {
    case tkOnce:
        return "Once on " + DateText(trigger.StartDate) + at;
    case tkDaily:
        return (trigger.Every > 1 ? fmt::format("Every {} days", trigger.Every) : "Daily") + at +
               From(trigger);
    case tkWeekly:
        return (trigger.Every > 1 ? fmt::format("Every {} weeks", trigger.Every) : "Weekly") + " on " +
               WeekDaysText(trigger.DaysOfWeek) + at + From(trigger);
    case tkMonthly:
        // Every is not shown because ValidateTrigger allows only 1 for monthly.
        return "Monthly on day " + DaysOfMonthText(trigger.DaysOfMonth) + at + From(trigger);
    default:
        return TriggerKindName(trigger.Kind);
    }
}

std::string DaysOfMonthText(const std::bitset<32>& days) {
    std::string text;
    for (int day = 1; day <= 31; ++day)
        if (days[day])
            text += (text.empty() ? "" : ", ") + std::to_string(day);
    return text;
}

// Commas become blanks, and the empty parts between repeated separators are skipped. The two-digit
// check runs before stoi, so stoi cannot throw or overflow. "0" and "32" fail, a repeated day sets
// the same bit, and empty text gives no days rather than nothing.
std::optional<std::bitset<32>> ParseDaysOfMonth(std::string_view text) {
    std::bitset<32> days;
    for (const std::string& part : SplitText(ReplaceAll(text, ",", " "), ' ')) {
        if (part.empty())
            continue;
        if (part.size() > 2 || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int day = std::stoi(part);
        if (day < 1 || day > 31)
            return std::nullopt;
        days[day] = true;
    }
    return days;
}

std::string TScheduledTask::Validate() const {
    // A name of only blanks counts as missing.
    if (Trim(Name).empty())
        return "Please enter the task name.";
    if (HasControlCharacter(Name) || HasControlCharacter(Comment) || HasControlCharacter(Creator))
        return "The name, the creator and the comment must be one line each.";
    if (Program.empty())
        return "Please enter the program to run.";
    // Cron starts the task with a minimal PATH and in the home folder: only full paths are safe.
    if (!Program.starts_with('/'))
        return "Please enter the program with its full path.";
    if (!WorkingDirectory.empty() && !WorkingDirectory.starts_with('/'))
        return "Please enter the working directory with its full path.";
    if (HasControlCharacter(Program) || HasControlCharacter(Parameters) ||
        HasControlCharacter(WorkingDirectory))
        return "The program, its parameters and the working directory must be one line each.";
    return ValidateTrigger(Trigger);
}

// Parameters are appended unquoted for the shell to split. Example: Program "/opt/my tool",
// Parameters "-v", folder "/tmp" give cd '/tmp' && '/opt/my tool' -v.
std::string TScheduledTask::ShellCommand() const {
    std::string command = ShellQuote(Program);
    if (!Parameters.empty())
        command += " " + Parameters;
    if (!WorkingDirectory.empty())
        command = "cd " + ShellQuote(WorkingDirectory) + " && " + command;
    return command;
}

// The task is assigned only after the whole command parses, so a failure leaves it untouched. The
// rest after the program's single following space becomes Parameters as typed.
bool ParseShellCommand(std::string_view command, TScheduledTask& task) {
    std::string folder;
    if (command.starts_with("cd ")) {
        command.remove_prefix(3);
        std::optional<std::string> word = TakeQuotedWord(command);
        if (!word || !command.starts_with(" && "))
            return false;
        command.remove_prefix(4);
        folder = *word;
    }
    std::optional<std::string> program = TakeQuotedWord(command);
    if (!program || (!command.empty() && !command.starts_with(' ')))
        return false;
    task.WorkingDirectory = folder;
    task.Program = *program;
    task.Parameters = command.empty() ? std::string() : std::string(command.substr(1));
    return true;
}

std::optional<std::time_t> NextRunTime(const TTaskTrigger& trigger, std::time_t now) {
    // A one-time task fires at its date and time, or never once that moment is not after now.
    if (trigger.Kind == tkOnce) {
        std::tm day{};
        day.tm_year = trigger.StartDate.Year - 1900;
        day.tm_mon = trigger.StartDate.Month - 1;
        day.tm_mday = trigger.StartDate.Day;
        const std::time_t at = AtTriggerTime(day, trigger);
        return at > now ? std::optional(at) : std::nullopt;
    }
    if (trigger.Kind > tkMonthly)
        return std::nullopt;
    std::tm day = LocalTime(now);
    // The search starts on the start date when that is still to come; otherwise it starts today.
    if (HasStartDate(trigger) &&
        DayNumber(trigger.StartDate) > DayNumber({day.tm_year + 1900, day.tm_mon + 1, day.tm_mday})) {
        day.tm_year = trigger.StartDate.Year - 1900;
        day.tm_mon = trigger.StartDate.Month - 1;
        day.tm_mday = trigger.StartDate.Day;
    }
    // A monthly day 31 may be two months away, a weekly task every 99 weeks 693 days; a day that no
    // month has never comes.
    for (int i = 0; i < 7 * MaxEvery + 62; ++i, ++day.tm_mday) {
        std::tm normal = day;
        normal.tm_isdst = -1;
        mktime(&normal);
        const std::time_t at = AtTriggerTime(normal, trigger);
        // at > now skips today's time once it has passed, and the search moves on to the next day.
        if (at > now && FiresOnDay(trigger, normal))
            return at;
    }
    return std::nullopt;
}

bool IsExpired(const TTaskTrigger& trigger, std::time_t now) {
    // Only one-time triggers expire; the others return false even when they never fire again.
    return trigger.Kind == tkOnce && !NextRunTime(trigger, now);
}

} // namespace zandolin
