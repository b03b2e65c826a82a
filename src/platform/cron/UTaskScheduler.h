#pragma once
// The scheduled tasks of the user: listed, created, changed, run now and deleted. Timed tasks and
// tasks at system start live in the crontab, tasks at logon in the autostart folder; a task moves
// between them when its trigger changes.

#include "base/UException.h"
#include "platform/cron/UChildProcess.h"
#include "platform/cron/UScheduledTask.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zandolin {

struct TTaskSchedulerSettings {
    std::vector<std::string> CrontabCommand = {"crontab"};
    std::string AutostartFolder; // empty: <config home>/autostart
    std::string Account;         // whose tasks these are; empty: the user running the program
    std::string AccountHome;     // where its cron runs leave their results; empty: the account's home
};

// What the program uses unless told otherwise (tests point it at a crontab of their own).
void SetDefaultTaskSchedulerSettings(const TTaskSchedulerSettings& settings);
TTaskSchedulerSettings DefaultTaskSchedulerSettings();

// The login name of the user running the program.
std::string CurrentUserName();

// A name that is taken by another task.
class ETaskExists : public Exception {
public:
    using Exception::Exception;
};

class TTaskScheduler {
public:
    explicit TTaskScheduler(TTaskSchedulerSettings settings = DefaultTaskSchedulerSettings());
    ~TTaskScheduler();

    const std::string& Account() const { return FAccount; }

    // Raises Exception with crontab's message when the crontab cannot be read.
    std::vector<TScheduledTask> ListTasks() const;
    bool TaskExists(const std::string& name) const;
    // Saves the task in place of the one named originalName (empty for a new task). A task of the
    // same name is replaced only with replaceExisting, else ETaskExists is raised. Raises Exception
    // with the reason (a missing field, crontab's message) and then changes nothing.
    void SaveTask(const TScheduledTask& task, const std::string& originalName, bool replaceExisting);
    // Deletes the tasks in one change of the crontab.
    void DeleteTasks(const std::vector<std::string>& names);

    // Starts the task now, detached; its exit status is known once it ends (PollRuns). Raises
    // Exception while the task runs from here already.
    void RunTask(const TScheduledTask& task);
    // The names of runs that ended since the last call, checking the running ones.
    std::vector<std::string> PollRuns();
    bool IsRunning(const std::string& name) const;
    bool AnyRunning() const;
    // "Running", "0", "1", "killed": the last run's result from here; else the last run cron made,
    // "1 at 2026-12-14 02:30"; nothing before any run.
    std::optional<std::string> LastResult(const std::string& name) const;

private:
    struct TRun;
    std::string AccountHome() const;
    std::optional<std::string> LastCronResult(const std::string& name) const;

    TTaskSchedulerSettings FSettings;
    std::string FAccount;
    std::map<std::string, std::unique_ptr<TRun>> FRuns;
};

} // namespace zandolin
