// The scheduler against the real crontab program, on the crontab of a scratch user.
#include "ScratchCrontab.h"
#include "base/UStrUtil.h"
#include "base/UTextFile.h"
#include "platform/cron/UAutostartTasks.h"
#include "platform/cron/UCrontabText.h"

#include <unistd.h>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

// The user's own crontab content has comments, a blank line, variable settings, trailing spaces,
// an indented comment with a tab, redirections, and a % and # inside a command. Every byte of it
// must survive the scheduler's edits.
const std::string Foreign = "# the user's own lines\n"
                            "\n"
                            "MAILTO=\"\"\n"
                            "SHELL=/bin/sh   \n"
                            "  # indented comment\t\n"
                            "17 * * * * /usr/bin/backup --quiet > /dev/null 2>&1\n"
                            "@weekly echo '100%' # a % and a # \n";

// Sets only the fields its trigger kind stores, because the others would not come back from the
// crontab or the autostart entry and the listed tasks would then compare unequal.
TScheduledTask Task(const std::string& name, TTriggerKind kind, int hour = 3) {
    TScheduledTask task;
    task.Name = name;
    task.Program = "/usr/bin/true";
    task.Creator = ScratchCronUser;
    // Only what the kind of trigger uses: the rest is not stored.
    task.Trigger.Kind = kind;
    // Only the kinds ordered at or before tkMonthly get a clock hour; system start and logon keep
    // the default.
    if (kind <= tkMonthly)
        task.Trigger.Hour = hour;
    // Weekly tasks get Monday and monthly tasks the 1st, so each passes Validate's day checks; the
    // other kinds leave both sets empty.
    task.Trigger.DaysOfWeek[1] = kind == tkWeekly;
    task.Trigger.DaysOfMonth[1] = kind == tkMonthly;
    if (kind == tkOnce)
        task.Trigger.StartDate = {2031, 6, 1};
    return task;
}

using TaskSchedulerTest = ScratchCrontabTest;

TEST_F(TaskSchedulerTest, TasksComeAndGoWhileForeignLinesStayByteForByte) {
    // Written through crontab directly, so the scheduler starts from a crontab the user edited by
    // hand.
    InstallCrontab(ScratchCronUser, Foreign);
    TTaskScheduler scheduler;
    // The foreign lines carry no task tag, so none of them is listed.
    EXPECT_TRUE(scheduler.ListTasks().empty());

    const TTriggerKind kinds[] = {tkOnce, tkDaily, tkWeekly, tkMonthly, tkSystemStart, tkLogon};
    std::string expected = Foreign;
    for (TTriggerKind kind : kinds) {
        const TScheduledTask task = Task(std::string("task ") + TriggerKindName(kind), kind);
        // An empty old name and no overwrite mean each save is of a new task.
        scheduler.SaveTask(task, "", false);
        // A logon task goes to the autostart folder, so it adds no crontab lines, yet it is listed
        // below.
        if (kind != tkLogon)
            expected += TaskCrontabLines(task);
    }
    // New tasks are appended after the existing text, in the order they were saved.
    EXPECT_EQ(Crontab(), expected) << "each trigger's lines, after the user's own";
    const std::vector<TScheduledTask> listed = scheduler.ListTasks();
    // All six are listed, the logon task included, and here in save order.
    ASSERT_EQ(listed.size(), std::size(kinds));
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i], Task(std::string("task ") + TriggerKindName(kinds[i]), kinds[i]));

    std::vector<std::string> names;
    for (const TScheduledTask& task : listed)
        names.push_back(task.Name);
    // Deleting removes the crontab lines and the autostart entry, and the crontab returns to
    // exactly the foreign text.
    scheduler.DeleteTasks(names);
    EXPECT_EQ(Crontab(), Foreign);
    EXPECT_TRUE(scheduler.ListTasks().empty());
}

TEST_F(TaskSchedulerTest, ATaskOfTheSameNameIsReplacedOnlyWhenAskedInItsPlace) {
    InstallCrontab(ScratchCronUser, Foreign);
    TTaskScheduler scheduler;
    scheduler.SaveTask(Task("first", tkDaily), "", false);
    scheduler.SaveTask(Task("nightly", tkDaily, 1), "", false);
    scheduler.SaveTask(Task("last", tkDaily), "", false);
    const std::string before = Crontab();

    // A new task under a taken name without overwrite throws ETaskExists and leaves the crontab as
    // it was.
    EXPECT_THROW(scheduler.SaveTask(Task("nightly", tkWeekly, 5), "", false), ETaskExists);
    EXPECT_EQ(Crontab(), before);

    scheduler.SaveTask(Task("nightly", tkWeekly, 5), "", true);
    const std::vector<TScheduledTask> tasks = scheduler.ListTasks();
    ASSERT_EQ(tasks.size(), 3u);
    // With overwrite the task is replaced in place and stays second of the three.
    EXPECT_EQ(tasks[1], Task("nightly", tkWeekly, 5));

    // Renamed onto another task's name: that one gives way, the renamed one keeps its place.
    EXPECT_THROW(scheduler.SaveTask(Task("last", tkDaily, 7), "nightly", false), ETaskExists);
    // Renaming "nightly" to "last" with overwrite drops the old "last", and the renamed task keeps
    // the position "nightly" had, giving first, then last.
    scheduler.SaveTask(Task("last", tkDaily, 7), "nightly", true);
    EXPECT_EQ(Crontab(), Foreign + TaskCrontabLines(Task("first", tkDaily)) +
                             TaskCrontabLines(Task("last", tkDaily, 7)));
}

TEST_F(TaskSchedulerTest, ALogonTaskIsAnAutostartEntryAndMovesWithItsTrigger) {
    TTaskScheduler scheduler;
    TScheduledTask task = Task("at logon", tkLogon);
    // Double quotes, $ and % test the escaping for an autostart entry's Exec line.
    task.Parameters = "--say \"hi $USER\" 50%";
    task.WorkingDirectory = "/tmp";
    scheduler.SaveTask(task, "", false);
    const std::string entry = TAutostartTasks(Settings.AutostartFolder).EntryFile("at logon");
    // The entry file's name is derived from the task name, with the space written as _20.
    EXPECT_EQ(entry, Settings.AutostartFolder + "/zandolin-task-at_20logon.desktop");
    // The command runs through /bin/sh -c inside double quotes, with each quote and $
    // backslash-escaped and % doubled. On top of that comes C++ escaping: \\\\\" in the source is
    // \\" in the file.
    EXPECT_NE(ReadFileBytes(entry).find(
                  "Exec=/bin/sh -c \"cd '/tmp' && '/usr/bin/true' --say \\\\\"hi \\\\$USER\\\\\" 50%%\"\n"),
              std::string::npos)
        << ReadFileBytes(entry);
    EXPECT_EQ(scheduler.ListTasks(), std::vector{task});
    // The crontab was removed in SetUp and a logon task writes none, so crontab -l prints nothing.
    EXPECT_EQ(Crontab(), "");

    TScheduledTask daily = task;
    daily.Trigger.Kind = tkDaily;
    // Saving under its own old name with a new kind moves the task: the entry file goes and
    // crontab lines appear, with no overwrite needed.
    scheduler.SaveTask(daily, "at logon", false);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(Crontab(), TaskCrontabLines(daily));
    // Moving back to logon recreates the entry and empties the crontab again.
    scheduler.SaveTask(task, "at logon", false);
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_EQ(Crontab(), "");
}

TEST_F(TaskSchedulerTest, ARefusedCrontabIsAnErrorWithCrontabsMessage) {
    // Creating the denied user and appending to /etc/cron.deny both need root, so a failure here
    // fails the test instead of skipping it.
    ASSERT_EQ(EnsureUser(DeniedCronUser), "");
    EnsureDenied(DeniedCronUser);
    // Three failure sources: crontab refusing a denied user, crontab rejecting an unknown user,
    // and a program that cannot be started. The first two expect crontab's own text as the
    // message.
    const struct {
        std::vector<std::string> command;
        std::string message;
    } cases[] = {
        {CrontabOf(DeniedCronUser), "The user zandolin-cron-denied cannot use this program (crontab)"},
        {CrontabOf("zandolin-no-such-user"), "crontab:  user `zandolin-no-such-user' unknown"},
        {{"/nonexistent/crontab"}, "Cannot start /nonexistent/crontab"},
    };
    for (const auto& c : cases) {
        TTaskSchedulerSettings settings = Settings;
        settings.CrontabCommand = c.command;
        // Each scheduler gets its own settings, so the fixture's default settings play no part.
        TTaskScheduler scheduler(settings);
        try {
            scheduler.SaveTask(Task("refused", tkDaily), "", false);
            ADD_FAILURE() << "no error for " << c.command[0];
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
        // Reading the task list fails too, not only writing a task.
        EXPECT_THROW(scheduler.ListTasks(), Exception);
    }
}

TEST_F(TaskSchedulerTest, RunNowStartsTheTaskDetachedAndReportsItsExitStatus) {
    TTaskScheduler scheduler;
    TScheduledTask task = Task("run now", tkDaily);
    // Field 6 of /proc/$$/stat is the shell's session ID, which the test reads back from ran.txt.
    task.Program = "/bin/sh";
    // It ends when the test lets it.
    task.Parameters =
        "-c 'cut -d\" \" -f6 /proc/$$/stat > ran.txt; until [ -e go ]; do sleep 0.01; done; exit 3'";
    // ran.txt and go are relative paths, so they land in the test folder.
    task.WorkingDirectory = Folder.string();
    // RunTask returns while the task still waits for go, so it is seen as running.
    scheduler.RunTask(task);
    EXPECT_TRUE(scheduler.IsRunning("run now"));
    EXPECT_EQ(scheduler.LastResult("run now"), "Running");
    // A second start of the same name while it runs throws.
    EXPECT_THROW(scheduler.RunTask(task), Exception) << "it runs already";
    // Creating go ends the wait, and the shell exits with 3.
    std::ofstream(File("go")).close();
    // PollRuns reports runs that have ended; this polls every 10 ms until the first report.
    while (scheduler.PollRuns().empty())
        usleep(10 * 1000);
    EXPECT_EQ(scheduler.LastResult("run now"), "3");
    EXPECT_FALSE(scheduler.IsRunning("run now"));
    EXPECT_TRUE(scheduler.PollRuns().empty()) << "an end is reported once";
    // The run has a session of its own: the program's terminal and windows are not its.
    std::ifstream ran(File("ran.txt"));
    pid_t session = 0;
    ran >> session;
    EXPECT_GT(session, 0);
    // A session ID that differs from the test's own shows the run was started in a new session.
    EXPECT_NE(session, getsid(0));
    EXPECT_EQ(scheduler.LastResult("never run"), std::nullopt);
}

// The line cron runs leaves the run's exit code and end time in the account's home, where the task
// list reads them: a failing nightly run shows.
// Runs the command of the task's cron line as cron does, with the test folder as the home.
void RunCronCommand(const TScheduledTask& task, const std::filesystem::path& home) {
    // Drops the tag line and then the five time fields, which leaves the command for the
    // five-field kinds used here.
    const std::string lines = TaskCrontabLines(task);
    std::string command = lines.substr(lines.find('\n') + 1);
    for (int field = 0; field < 5; ++field)
        command = command.substr(command.find(' ') + 1);
    // cron turns \% back into % before the shell sees the command, so the test does the same.
    command = ReplaceAll(command, "\\%", "%"); // as cron hands it to the shell
    // env -i clears the environment, so the command sees only HOME, which points at the test
    // folder.
    ASSERT_EQ(
        RunProcessWithInput({"/usr/bin/env", "-i", "HOME=" + home.string(), "/bin/sh", "-c", command}, {})
            .ExitCode,
        0);
}

TEST_F(TaskSchedulerTest, ACronRunLeavesItsResultForTheList) {
    TScheduledTask task = Task("nightly run", tkDaily);
    task.Program = "/bin/sh";
    task.Parameters = "-c 'exit 3'";
    TTaskSchedulerSettings settings = DefaultTaskSchedulerSettings();
    // AccountHome points the scheduler at the home where RunCronCommand leaves the result file.
    settings.AccountHome = Folder.string();
    const TTaskScheduler scheduler(settings);
    // Before any run there is no result file, so there is no result.
    EXPECT_EQ(scheduler.LastResult("nightly run"), std::nullopt);
    RunCronCommand(task, Folder);
    const std::optional<std::string> result = scheduler.LastResult("nightly run");
    ASSERT_TRUE(result.has_value());
    // The result text is the exit code, " at ", then a date whose year starts with 20.
    EXPECT_TRUE(result->starts_with("3 at 20")) << *result;
}

// The command of a task with a start date and "every n" runs on the days it counts, by today's date.
TEST_F(TaskSchedulerTest, ACronLineRunsFromItsStartDateEveryNDaysOrWeeks) {
    TTaskSchedulerSettings settings = DefaultTaskSchedulerSettings();
    settings.AccountHome = Folder.string();
    const TTaskScheduler scheduler(settings);
    // A negative count gives a future day. mktime normalizes an out-of-range tm_mday, so for
    // example the 2nd minus 4 days lands in the previous month. The hour is set to noon to stay
    // clear of daylight saving changes at midnight.
    auto daysAgo = [](int days) {
        const std::time_t now = std::time(nullptr);
        std::tm day{};
        localtime_r(&now, &day);
        day.tm_mday -= days;
        day.tm_hour = 12;
        day.tm_isdst = -1;
        mktime(&day);
        return TCalendarDate{day.tm_year + 1900, day.tm_mon + 1, day.tm_mday};
    };
    // Daily every 2 started 4 days ago passes, since 4 % 2 = 0, while 1 day ago fails. Weekly
    // every 2 counts weeks from the start's Sunday: 14 days back is two weeks and runs, 7 days
    // back is one and does not. A start 3 days ahead fails the t >= start check.
    struct TCase {
        TTriggerKind Kind;
        int StartedDaysAgo;
        int Every;
        bool Runs;
    } cases[] = {
        {tkDaily, 0, 1, true}, {tkDaily, -1, 1, false}, {tkDaily, 0, 2, true},   {tkDaily, 1, 2, false},
        {tkDaily, 4, 2, true}, {tkWeekly, 14, 2, true}, {tkWeekly, 7, 2, false}, {tkMonthly, -3, 1, false},
    };
    int caseNumber = 0;
    for (const TCase& c : cases) {
        const std::string name = "task " + std::to_string(++caseNumber);
        SCOPED_TRACE(name);
        TScheduledTask task = Task(name, c.Kind);
        task.Program = "/bin/true";
        // With every day set, cron's own day fields would always match, so only the guard in the
        // command decides whether it runs.
        task.Trigger.DaysOfWeek.set();
        task.Trigger.DaysOfMonth.set();
        task.Trigger.StartDate = daysAgo(c.StartedDaysAgo);
        task.Trigger.Every = c.Every;
        // The command runs now whatever its hour; its guard decides whether the recording part is
        // reached.
        RunCronCommand(task, Folder);
        // Each case has its own name, hence its own result file, so a result exists only if this
        // case's guard let the command through.
        EXPECT_EQ(scheduler.LastResult(name).has_value(), c.Runs);
    }
}

} // namespace
} // namespace zandolin::test
