#pragma once
// A scheduled task: the program it runs, who made it and why, and the one trigger that starts it.
// Tasks are stored in the user's crontab (times and system start) or as an autostart entry of the
// desktop (logon); the event triggers of other systems are known by name but cannot be scheduled here.

#include <array>
#include <bitset>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zandolin {

enum TTriggerKind {
    tkOnce,
    tkDaily,
    tkWeekly,
    tkMonthly,
    tkSystemStart,
    tkLogon,
    // Known from other systems; not available here.
    tkIdle,
    tkSessionConnect,
    tkSessionDisconnect,
    tkWorkstationLock,
    tkWorkstationUnlock,
};
constexpr int TriggerKindCount = tkWorkstationUnlock + 1;

struct TCalendarDate {
    int Year = 0, Month = 0, Day = 0; // Month 1..12, Day 1..31
    auto operator<=>(const TCalendarDate&) const = default;
};

// Days since 1970-01-01 of the date (negative before it).
int64_t DayNumber(const TCalendarDate& date);

struct TTaskTrigger {
    TTriggerKind Kind = tkDaily;
    // The day of a one-time task; the first day of a daily, weekly or monthly one (none: Year 0).
    TCalendarDate StartDate;
    // Daily: every n days from the start date; weekly: every n weeks from the week (Sunday first) of
    // the start date. 1 for the other kinds.
    int Every = 1;
    int Hour = 0, Minute = 0;
    std::bitset<7> DaysOfWeek;   // weekly: bit 0 Sunday ... bit 6 Saturday, as cron counts
    std::bitset<32> DaysOfMonth; // monthly: bits 1..31
    bool operator==(const TTaskTrigger&) const = default;
};

// A daily, weekly or monthly trigger with a start date.
bool HasStartDate(const TTaskTrigger& trigger);
// What "every n" of a trigger with a start date counts: steps of `Days` days from the day numbered
// `FirstDay` (the start date, or the Sunday of its week).
struct TCycle {
    int64_t FirstDay;
    int Days;
};
TCycle CycleOf(const TTaskTrigger& trigger);
// The trigger's name as the task list and the dialogs show it: "One time", "Daily", ...
const char* TriggerKindName(TTriggerKind kind);
// False for the event triggers that this system does not have.
bool TriggerKindAvailable(TTriggerKind kind);
// "Daily at 02:30", "Every 2 weeks on Mon, Fri at 06:00 from 2026-12-14", "At system start", ...
std::string DescribeTrigger(const TTaskTrigger& trigger);
// "1, 15, 31" for the days of a monthly trigger.
std::string DaysOfMonthText(const std::bitset<32>& days);
// The days of "1, 15,31" (blanks, commas or both between them); nothing when a part is not a day of
// the month.
std::optional<std::bitset<32>> ParseDaysOfMonth(std::string_view text);
// The three-letter names cron and the list use, Sunday first.
extern const std::array<const char*, 7> WeekDayNames;

struct TScheduledTask {
    std::string Name;
    std::string Program;          // a path, run as one word
    std::string Parameters;       // shell words, as typed
    std::string WorkingDirectory; // empty: the user's home folder
    std::string Creator;
    std::string Comment;
    TTaskTrigger Trigger;

    // The message for the first field that is missing or wrong, empty when the task can be saved.
    std::string Validate() const;
    // The command /bin/sh runs: the working folder, then the program and its parameters.
    std::string ShellCommand() const;
    bool operator==(const TScheduledTask&) const = default;
};

// The next time the trigger fires after `now`, nothing when it never fires again or fires on an
// event (system start, logon).
std::optional<std::time_t> NextRunTime(const TTaskTrigger& trigger, std::time_t now);
// A one-time task whose moment has passed.
bool IsExpired(const TTaskTrigger& trigger, std::time_t now);

// Sets Program, Parameters and WorkingDirectory from a command written by ShellCommand; false (task
// unchanged) when the command has another form, e.g. after an edit by hand.
bool ParseShellCommand(std::string_view command, TScheduledTask& task);

} // namespace zandolin
