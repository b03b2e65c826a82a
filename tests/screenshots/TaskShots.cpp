// The task list and the new-task dialog, over the crontab of the tests' scratch user (never the
// crontab of whoever draws the pictures).
#include "ScreenshotContext.h"
#include "platform/cron/ScratchCrontab.h"
#include "support/gui/TestApplication.h"
#include "ui/UMainForm.h"
#include "ui/UTaskListForm.h"
#include "ui/UTaskPropertiesDlg.h"

#include <QApplication>
#include <QTableView>
#include <cstdio>

namespace zandolin {

namespace {

TScheduledTask SampleTask(const std::string& name, TTriggerKind kind, int hour, int minute) {
    TScheduledTask task;
    task.Name = name;
    // Program paths are only shown in the list; nightly's program is replaced below so that
    // running it ends at once.
    task.Program = "/home/anna/Documents/Zandolin/" + name + ".sh";
    task.Creator = "anna";
    task.Trigger.Kind = kind;
    task.Trigger.Hour = hour;
    task.Trigger.Minute = minute;
    return task;
}

void AddSampleTasks(TTaskScheduler& scheduler) {
    TScheduledTask nightly = SampleTask("nightly orders", tkDaily, 2, 30);
    // /bin/true exits at once with success, so the run started in DrawTaskList finishes quickly
    // and leaves a result.
    nightly.Program = "/bin/true"; // run below, to show a last result
    TScheduledTask weekly = SampleTask("customers", tkWeekly, 6, 0);
    // The weekly sample sets two entries of DaysOfWeek, a start date and an Every of 2, so the
    // list shows a trigger with more than a time of day.
    weekly.Trigger.DaysOfWeek[1] = weekly.Trigger.DaysOfWeek[5] = true;
    weekly.Trigger.StartDate = {2027, 1, 4};
    weekly.Trigger.Every = 2;
    TScheduledTask monthly = SampleTask("month end", tkMonthly, 23, 45);
    monthly.Trigger.DaysOfMonth[1] = monthly.Trigger.DaysOfMonth[15] = true;
    TScheduledTask once = SampleTask("year end copy", tkOnce, 18, 0);
    once.Trigger.StartDate = {2027, 12, 31};
    for (const TScheduledTask& task :
         {nightly, weekly, monthly, once, SampleTask("after restart", tkSystemStart, 0, 0),
          SampleTask("at logon", tkLogon, 0, 0)})
        scheduler.SaveTask(task, "", true);
}

void DrawTaskList(TScreenshotContext& context, TTaskListForm& list) {
    AddSampleTasks(list.Scheduler());
    list.show();
    // The first listed task is run, and WaitFor blocks until PollRuns reports a run. Refresh then
    // shows that result in the list.
    list.Scheduler().RunTask(list.Scheduler().ListTasks()[0]);
    test::WaitFor([&] { return !list.Scheduler().PollRuns().empty(); });
    list.Refresh();
    // Row 1 is selected so the picture shows a highlighted row.
    list.findChild<QTableView*>("lvTasks")->selectRow(1);
    context.Shots.Save(&list, "task-list");
}

void DrawNewTask(TScreenshotContext& context, TTaskListForm& list) {
    // NewTaskFor starts from the scheduler's defaults for the program; the trigger is then set
    // like the weekly sample.
    TScheduledTask task = NewTaskFor(list.Scheduler(), "/home/anna/Documents/Zandolin/orders.sh");
    task.Comment = "Copies the orders of the week";
    task.Trigger.Kind = tkWeekly;
    task.Trigger.Hour = 6;
    task.Trigger.Minute = 0;
    task.Trigger.DaysOfWeek[1] = task.Trigger.DaysOfWeek[5] = true;
    task.Trigger.StartDate = {2027, 1, 4};
    task.Trigger.Every = 2;
    TTaskPropertiesDlg dialog(list.Scheduler(), task, true, &list);
    context.Shots.Save(&dialog, "task-new");
    dialog.hide();
}

} // namespace

void DrawTasks(TScreenshotContext& context) {
    // EnsureUser returns an empty string when the scratch user is usable, and otherwise the
    // reason. Without that user this group is skipped with a message, and the other groups still
    // run.
    const std::string why = test::EnsureUser(test::ScratchCronUser);
    if (!why.empty()) {
        std::fprintf(stderr, "no task pictures: %s\n", why.c_str());
        return;
    }
    // The lock lives until the function returns, so it covers installing the crontab, drawing and
    // removing the crontab.
    test::TScratchCrontabLock lock;
    // The crontab starts with only the MAILTO line, so the list shows just the tasks added by
    // AddSampleTasks.
    test::InstallCrontab(test::ScratchCronUser, "MAILTO=\"\"\n");
    TTaskSchedulerSettings settings;
    // The scheduler works through the scratch user's crontab command, never the crontab of the
    // user drawing the pictures.
    settings.CrontabCommand = test::CrontabOf(test::ScratchCronUser);
    // Autostart entries go under the scratch folder, which Run deletes at the end.
    settings.AutostartFolder = (context.Scratch / "autostart").string();
    settings.Account = "anna";
    {
        TTaskListForm list(&context.MainForm, settings);
        DrawTaskList(context, list);
        DrawNewTask(context, list);
        list.hide();
    }
    test::RemoveCrontab(test::ScratchCronUser);
}

} // namespace zandolin
