/*
 * Checks the conversion between scheduled tasks and crontab text in both directions.
 * TaskCrontabLines turns one task into a tag comment line followed by its cron line. TCrontabText
 * parses a whole crontab into tasks while keeping every other byte, and Put and Remove edit those
 * tasks in place. Each case compares the exact text written, then parses it back and compares the
 * task, so a change on either side shows.
 */
#include "platform/cron/UCrontabText.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// The program and creator are fixed, so cases differ only by name and trigger, and the equality
// after a round trip still covers these fields.
TScheduledTask Task(const std::string& name, TTaskTrigger trigger) {
    TScheduledTask task;
    task.Name = name;
    task.Program = "/home/anna/Zandolin/orders.sh";
    task.Creator = "anna";
    task.Trigger = trigger;
    return task;
}

TTaskTrigger At(TTriggerKind kind, int hour, int minute) {
    TTaskTrigger trigger;
    trigger.Kind = kind;
    trigger.Hour = hour;
    trigger.Minute = minute;
    return trigger;
}

// The cron line's command: the task's own, then its exit code and end time recorded.
std::string Recorded(const std::string& command, const std::string& name = "t") {
    // The task's command runs in braces so that its exit status lands in r. The date in seconds
    // and r are then appended to a per-task file under the account's home. Percent signs are
    // written as \% because cron treats a bare % in a command as a line end.
    return "{ " + command + "; }; r=$?; d=\"$HOME/.local/state/zandolin/tasks\"; /bin/mkdir -p \"$d\" && " +
           "/bin/echo \"$(/bin/date +\\%s) $r\" >>\"$d\"/" + TaskResultFileName(name);
}

TEST(CrontabTextTest, EachTriggerHasItsCronLineAndReadsBack) {
    TTaskTrigger once = At(tkOnce, 23, 5);
    once.StartDate = {2027, 2, 28};
    TTaskTrigger weekly = At(tkWeekly, 6, 0);
    // Bit n is cron weekday n, with Sunday as bit 0, which is why the expected day field is "1,5".
    weekly.DaysOfWeek = 0b0100010; // Monday, Friday
    TTaskTrigger monthly = At(tkMonthly, 0, 59);
    // DaysOfMonth is indexed by the day number itself, so these three entries give the field
    // "1,15,31".
    monthly.DaysOfMonth[1] = monthly.DaysOfMonth[15] = monthly.DaysOfMonth[31] = true;
    // from Saturday 2027-01-30 (day 20848; its week began on Sunday, day 20842)
    TTaskTrigger everyThirdDay = At(tkDaily, 2, 30);
    everyThirdDay.StartDate = {2027, 1, 30};
    everyThirdDay.Every = 3;
    TTaskTrigger fortnightly = weekly;
    fortnightly.StartDate = {2027, 1, 30};
    fortnightly.Every = 2;
    TTaskTrigger monthlyFrom = monthly;
    monthlyFrom.StartDate = {2027, 1, 30};
    // Shell fragment put before the guard of any trigger with a start date. It reads today's local
    // date as UTC midnight and divides the seconds by 86400, which gives the same day count as the
    // tag's start date.
    const std::string today = "t=$(( $(/bin/date -u -d \"$(/bin/date +\\%F)\" +\\%s) / 86400 )); ";
    const std::string tagStart = "# Zandolin task: name=\"t\" creator=\"anna\" comment=\"\" trigger=";
    const std::string script = "'/home/anna/Zandolin/orders.sh'";
    // Guards worked through: every 3 days takes (t - 20848) / 1 % 3, so the start day and every
    // third day after it pass. Fortnightly counts weeks from Sunday 20842: Saturday 20848 gives 6
    // / 7 = 0 and runs; Monday 20850 gives 1 and is skipped; Monday 20857 gives 2 and runs. A
    // "once" trigger checks the year in the shell because cron has no year field.
    const struct {
        TTaskTrigger trigger;
        std::string lines;
    } cases[] = {
        {once, tagStart +
                   "\"once\" year=\"2027\"\n5 23 28 2 * [ \"$(/bin/date +\\%Y)\" = 2027 ] || exit 0; " +
                   Recorded(script) + "\n"},
        {At(tkDaily, 2, 30), tagStart + "\"daily\"\n30 2 * * * " + Recorded(script) + "\n"},
        {weekly, tagStart + "\"weekly\"\n0 6 * * 1,5 " + Recorded(script) + "\n"},
        {monthly, tagStart + "\"monthly\"\n59 0 1,15,31 * * " + Recorded(script) + "\n"},
        {At(tkSystemStart, 0, 0), tagStart + "\"start\"\n@reboot " + Recorded(script) + "\n"},
        {everyThirdDay, tagStart + "\"daily\" start=\"2027-01-30\" every=\"3\"\n30 2 * * * " + today +
                            "[ \"$t\" -ge 20848 ] && [ $(( (t - 20848) / 1 \\% 3 )) = 0 ] || exit 0; " +
                            Recorded(script) + "\n"},
        {fortnightly, tagStart + "\"weekly\" start=\"2027-01-30\" every=\"2\"\n0 6 * * 1,5 " + today +
                          "[ \"$t\" -ge 20848 ] && [ $(( (t - 20842) / 7 \\% 2 )) = 0 ] || exit 0; " +
                          Recorded(script) + "\n"},
        {monthlyFrom, tagStart + "\"monthly\" start=\"2027-01-30\"\n59 0 1,15,31 * * " + today +
                          "[ \"$t\" -ge 20848 ] || exit 0; " + Recorded(script) + "\n"},
    };
    // Each trigger is checked both ways: the exact lines written, then a parse of those lines that
    // must yield exactly one task equal to the input.
    for (const auto& c : cases) {
        const TScheduledTask task = Task("t", c.trigger);
        EXPECT_EQ(TaskCrontabLines(task), c.lines);
        const TCrontabText text(c.lines);
        ASSERT_EQ(text.Tasks().size(), 1u) << c.lines;
        EXPECT_EQ(text.Tasks()[0], task) << c.lines;
    }
    // Lines written before runs were recorded are still tasks.
    for (const auto& [trigger, cronLine] :
         {std::pair{once, "5 23 28 2 * [ \"$(/bin/date +\\%Y)\" = 2027 ] && " + script},
          std::pair{At(tkDaily, 2, 30), "30 2 * * * " + script}}) {
        // Keeps only the current tag line and pairs it with an older form of cron line. That older
        // line has no recording wrapper, and its year check uses && instead of || exit 0. The
        // parse must still give the same task.
        const std::string tag = TaskCrontabLines(Task("t", trigger));
        const TCrontabText old(tag.substr(0, tag.find('\n') + 1) + cronLine + "\n");
        ASSERT_EQ(old.Tasks().size(), 1u) << cronLine;
        EXPECT_EQ(old.Tasks()[0], Task("t", trigger)) << cronLine;
    }
}

TEST(CrontabTextTest, QuotesPercentSignsAndFoldersSurviveTheRoundTrip) {
    // The quotes and backslash in the name test the tag's escaping. The apostrophe in the program
    // must come out as '\'' inside single quotes, and every % must become \%. $1 stays inside
    // quotes, while the parameters go unquoted, so $(date +%F) reaches the shell as typed except
    // for its escaped %.
    TScheduledTask task = Task("Nightly \"orders\" \\ 100%", At(tkDaily, 1, 0));
    task.Comment = "copies 'all' rows";
    task.Program = "/home/anna/it's 100%/run $1.sh";
    task.Parameters = "--date=$(date +%F) 'a b'";
    task.WorkingDirectory = "/home/anna/work dir";
    const std::string lines = TaskCrontabLines(task);
    // Only the cron line is compared exactly, with the working directory as a cd prefix; the tag
    // line is covered by the round trip below.
    EXPECT_EQ(lines.substr(lines.find('\n') + 1),
              "0 1 * * * " +
                  Recorded("cd '/home/anna/work dir' && '/home/anna/it'\\''s 100\\%/run $1.sh' "
                           "--date=$(date +\\%F) 'a b'",
                           task.Name) +
                  "\n");
    ASSERT_EQ(TCrontabText(lines).Tasks().size(), 1u);
    EXPECT_EQ(TCrontabText(lines).Tasks()[0], task);
}

TEST(CrontabTextTest, ForeignLinesStayByteForByteAroundTheTasks) {
    // Covers a CRLF line, blank and whitespace-only lines, and a tag with an unclosed quote. It
    // also has a well-formed tag whose next line is not what its "daily" trigger would produce,
    // and a last line with no newline.
    const std::string foreign = "# m h  dom mon dow   command\r\n"
                                "\n"
                                "MAILTO=\"\"\n"
                                "   \t\n"
                                "# Zandolin task: name=\"damaged\n"
                                "*/5 * * * * /usr/bin/backup --all  \n"
                                "# Zandolin task: name=\"hand\" creator=\"\" comment=\"\" trigger=\"daily\"\n"
                                "*/5 * * * * '/bin/true'\n"
                                "@hourly echo no line end";
    TCrontabText text(foreign);
    EXPECT_EQ(text.Text(), foreign);
    EXPECT_TRUE(text.Tasks().empty()) << "a damaged tag or a line edited by hand is not a task";

    // A new name is appended at the end. Because the text did not end in a newline, one is added
    // before the first task's lines, hence the extra "\n" in the expectation.
    text.Put(Task("a", At(tkDaily, 3, 0)));
    text.Put(Task("b", At(tkSystemStart, 0, 0)));
    EXPECT_EQ(text.Text(), foreign + "\n" + TaskCrontabLines(Task("a", At(tkDaily, 3, 0))) +
                               TaskCrontabLines(Task("b", At(tkSystemStart, 0, 0))));

    TCrontabText reread(text.Text());
    // The second argument names the task to replace, and the new task takes that task's position,
    // which is why Tasks()[0] is now "a2".
    reread.Put(Task("a2", At(tkDaily, 4, 0)), "a"); // in the place of "a"
    EXPECT_EQ(reread.Tasks()[0].Name, "a2");
    EXPECT_TRUE(reread.Remove("a2"));
    EXPECT_TRUE(reread.Remove("b"));
    // Removing a name that is no longer present returns false.
    EXPECT_FALSE(reread.Remove("b"));
    // The newline added by the first Put stays after the last task is removed, so the result is
    // the foreign text plus one newline.
    EXPECT_EQ(reread.Text(), foreign + "\n");
}

} // namespace
} // namespace zandolin
