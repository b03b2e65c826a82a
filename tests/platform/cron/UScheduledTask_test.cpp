/*
 * Tests the task model without cron. It covers Validate's message for each wrong field,
 * NextRunTime and IsExpired for each trigger kind at a fixed instant, start dates with "every n"
 * counting, and the parsing of typed day-of-month lists. Expected instants are built with mktime,
 * so they are in the machine's local time zone.
 */
#include "platform/cron/UScheduledTask.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// tm_isdst = -1 lets mktime decide whether daylight saving applies on that date, instead of
// forcing one offset.
std::time_t Local(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// The smallest task that passes: the first case expects an empty message for it unchanged, and
// every other case changes it in one way.
TScheduledTask ValidTask() {
    TScheduledTask task;
    task.Name = "Nightly";
    task.Program = "/usr/bin/true";
    task.Trigger.Kind = tkDaily;
    task.Trigger.Hour = 2;
    return task;
}

// Each case makes one change to a valid task and expects the message of the check it fails. The
// case with Every = 2 and no start date shows that "every n" needs a date.
TEST(ScheduledTaskTest, ValidateNamesTheFirstFieldThatIsMissingOrWrong) {
    const struct {
        void (*change)(TScheduledTask&);
        std::string message;
    } cases[] = {
        {[](TScheduledTask&) {}, ""},
        {[](TScheduledTask& t) { t.Name = "  "; }, "Please enter the task name."},
        {[](TScheduledTask& t) { t.Comment = "two\nlines"; },
         "The name, the creator and the comment must be one line each."},
        {[](TScheduledTask& t) { t.Program.clear(); }, "Please enter the program to run."},
        {[](TScheduledTask& t) { t.Program = "zandolin"; }, "Please enter the program with its full path."},
        {[](TScheduledTask& t) { t.WorkingDirectory = "work"; },
         "Please enter the working directory with its full path."},
        {[](TScheduledTask& t) { t.Trigger.Kind = tkWeekly; }, "Please choose at least one day of the week."},
        {[](TScheduledTask& t) { t.Trigger.Kind = tkMonthly; },
         "Please enter at least one day of the month."},
        {[](TScheduledTask& t) {
             t.Trigger.Kind = tkOnce;
             // 2027 is not a leap year, so this date does not exist and counts as no date.
             t.Trigger.StartDate = {2027, 2, 29};
         },
         "Please enter the date of the task."},
        {[](TScheduledTask& t) { t.Trigger.Every = 2; }, "Please enter the date of the task."},
        {[](TScheduledTask& t) {
             t.Trigger.StartDate = {2027, 1, 30};
             // 100 is one past the top of the allowed range of 1 to 99.
             t.Trigger.Every = 100;
         },
         "Please run the task every 1 to 99 days or weeks."},
        {[](TScheduledTask& t) {
             t.Trigger.Kind = tkMonthly;
             t.Trigger.DaysOfMonth[1] = true;
             t.Trigger.StartDate = {2027, 1, 30};
             // A monthly trigger with a date and a day still gets the range message when Every is
             // above 1.
             t.Trigger.Every = 2;
         },
         "Please run the task every 1 to 99 days or weeks."},
        {[](TScheduledTask& t) { t.Trigger.Kind = tkWorkstationLock; },
         "The trigger \"On workstation lock\" is not available on this system."},
    };
    for (const auto& c : cases) {
        // A fresh task for each case keeps the changes from piling up.
        TScheduledTask task = ValidTask();
        c.change(task);
        EXPECT_EQ(task.Validate(), c.message);
    }
}

TEST(ScheduledTaskTest, NextRunTimeOfEachTrigger) {
    const std::time_t now = Local(2027, 1, 30, 12, 0); // a Saturday
    TTaskTrigger trigger;
    trigger.Hour = 6;
    trigger.Kind = tkDaily;
    // At noon the 6:00 run has passed, so the next one is tomorrow.
    EXPECT_EQ(NextRunTime(trigger, now), Local(2027, 1, 31, 6, 0));
    trigger.Hour = 13;
    EXPECT_EQ(NextRunTime(trigger, now), Local(2027, 1, 30, 13, 0));

    trigger.Kind = tkWeekly;
    trigger.DaysOfWeek[3] = true; // Wednesday
    // The hour stays 13 from before; the first Wednesday after Saturday the 30th is 3 February.
    EXPECT_EQ(NextRunTime(trigger, now), Local(2027, 2, 3, 13, 0));

    trigger.Kind = tkMonthly;
    trigger.DaysOfMonth[30] = true; // February has none: March
    // At 14:00 the 13:00 run on the 30th has passed, and February has no 30th, so the next run is
    // 30 March.
    EXPECT_EQ(NextRunTime(trigger, Local(2027, 1, 30, 14, 0)), Local(2027, 3, 30, 13, 0));

    trigger.Kind = tkOnce;
    trigger.StartDate = {2027, 1, 30};
    EXPECT_EQ(NextRunTime(trigger, now), Local(2027, 1, 30, 13, 0));
    EXPECT_FALSE(IsExpired(trigger, now));
    // Expiry is reached at the run time itself: an instant equal to it already counts as expired.
    EXPECT_TRUE(IsExpired(trigger, Local(2027, 1, 30, 13, 0)));

    trigger.Kind = tkSystemStart;
    // A system start trigger has no clock time, so no next run is computed.
    EXPECT_EQ(NextRunTime(trigger, now), std::nullopt);
}

// A start date holds a trigger back until its day; "every n" counts days from it, or weeks from the
// Sunday of its week.
TEST(ScheduledTaskTest, NextRunTimeFromAStartDateEveryNDaysOrWeeks) {
    // Days are counted from 1970-01-01, which gives the 20848 the crontab tests use for
    // 2027-01-30.
    EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
    EXPECT_EQ(DayNumber({2027, 1, 30}), 20848);
    EXPECT_EQ(DayNumber({2028, 3, 1}) - DayNumber({2028, 2, 28}), 2); // a leap year
    const std::time_t now = Local(2027, 1, 30, 12, 0);                // a Saturday
    // From 2026-01-01 every 2 days: today is day 365 + 29 = 394, which is even, but 6:00 passed at
    // noon, so the next run is day 396, 1 February. Weekly every 2 counts whole weeks from the
    // Sunday of the start's week.
    struct TCase {
        TTriggerKind Kind;
        TCalendarDate Start;
        int Every;
        std::time_t Next;
    } cases[] = {
        {tkDaily, {2027, 2, 10}, 1, Local(2027, 2, 10, 6, 0)},  // not before the start
        {tkDaily, {2027, 1, 29}, 3, Local(2027, 2, 1, 6, 0)},   // 29th, 1st, 4th ...
        {tkDaily, {2026, 1, 1}, 2, Local(2027, 2, 1, 6, 0)},    // today is day 394 since, and passed
        {tkWeekly, {2027, 1, 20}, 2, Local(2027, 2, 3, 6, 0)},  // the week of the 17th, then of the 31st
        {tkWeekly, {2027, 1, 27}, 2, Local(2027, 2, 10, 6, 0)}, // the week of the 24th: its Wednesday passed
        {tkMonthly, {2027, 3, 1}, 1, Local(2027, 3, 3, 6, 0)},  // day 3 of the month, from March
    };
    for (const TCase& c : cases) {
        TTaskTrigger trigger;
        trigger.Kind = c.Kind;
        trigger.Hour = 6;
        trigger.DaysOfWeek[3] = true; // Wednesday
        // Both day sets are filled in every case; each kind reads only its own set.
        trigger.DaysOfMonth[3] = true;
        trigger.StartDate = c.Start;
        trigger.Every = c.Every;
        EXPECT_EQ(NextRunTime(trigger, now), c.Next) << DescribeTrigger(trigger);
    }
}

TEST(ScheduledTaskTest, DaysOfMonthAreReadAsTheyAreTyped) {
    // Spaces, any order and a trailing comma are accepted, and the text form lists the days sorted
    // and joined by ", ".
    EXPECT_EQ(DaysOfMonthText(*ParseDaysOfMonth(" 15,1  31,")), "1, 15, 31");
    // Zero, 32, ranges, letters and three digits are each refused as a whole rather than partly
    // read.
    for (const char* wrong : {"0", "32", "1-5", "x", "100"})
        EXPECT_EQ(ParseDaysOfMonth(wrong), std::nullopt) << wrong;
}

} // namespace
} // namespace zandolin
