/*
 * Lists, saves, deletes and runs the user's tasks over two stores: the crontab, read and written
 * through TCrontab and edited with TCrontabText, and the autostart folder through TAutostartTasks.
 * SaveTask validates, checks for a name clash, edits the crontab text so the task keeps its place,
 * and for logon tasks moves the task into autostart instead. Runs started here are held in FRuns
 * by task name. PollRuns reports each ended run once, and LastResult prefers such a run over the
 * last line that cron's runs left in the account's result file.
 */
#include "platform/cron/UTaskScheduler.h"

#include "base/UFolders.h"
#include "platform/cron/UAutostartTasks.h"
#include "platform/cron/UCrontab.h"
#include "platform/cron/UCrontabText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace zandolin {

namespace {

// Process-wide; each scheduler copies it when it is built, so later changes do not reach existing
// schedulers.
TTaskSchedulerSettings DefaultSettings;

std::string AutostartFolderOf(const TTaskSchedulerSettings& settings) {
    return settings.AutostartFolder.empty() ? GetConfigHome() + "/autostart" : settings.AutostartFolder;
}

} // namespace

// Reported lets PollRuns name each ended run only once.
struct TTaskScheduler::TRun {
    TRun(const std::string& command, const std::string& folder) : Process(command, folder) {}
    TDetachedRun Process;
    bool Reported = false;
};

void SetDefaultTaskSchedulerSettings(const TTaskSchedulerSettings& settings) {
    DefaultSettings = settings;
}

TTaskSchedulerSettings DefaultTaskSchedulerSettings() {
    return DefaultSettings;
}

std::string CurrentUserName() {
    const passwd* entry = getpwuid(geteuid());
    // Falls back to the numeric user id when there is no passwd entry.
    return entry ? entry->pw_name : std::to_string(geteuid());
}

TTaskScheduler::TTaskScheduler(TTaskSchedulerSettings settings)
    : FSettings(std::move(settings)),
      FAccount(FSettings.Account.empty() ? CurrentUserName() : FSettings.Account) {}

TTaskScheduler::~TTaskScheduler() = default;

std::vector<TScheduledTask> TTaskScheduler::ListTasks() const {
    // Both stores are read on every call: crontab tasks come first, then the autostart ones.
    std::vector<TScheduledTask> tasks = TCrontabText(TCrontab(FSettings.CrontabCommand).Read()).Tasks();
    for (TScheduledTask& task : TAutostartTasks(AutostartFolderOf(FSettings)).Tasks())
        tasks.push_back(std::move(task));
    return tasks;
}

bool TTaskScheduler::TaskExists(const std::string& name) const {
    const std::vector<TScheduledTask> tasks = ListTasks();
    return std::any_of(tasks.begin(), tasks.end(),
                       [&](const TScheduledTask& task) { return task.Name == name; });
}

void TTaskScheduler::SaveTask(const TScheduledTask& task, const std::string& originalName,
                              bool replaceExisting) {
    const std::string error = task.Validate();
    if (!error.empty())
        throw Exception(error);
    // Only a new or renamed task can clash; TaskExists searches both stores.
    if (task.Name != originalName && !replaceExisting && TaskExists(task.Name))
        throw ETaskExists("A task named \"" + task.Name + "\" exists already.");

    const TCrontab crontab(FSettings.CrontabCommand);
    const std::string before = crontab.Read();
    TCrontabText text(before);
    // The task keeps its place in the crontab; any other task of its new name gives way.
    const std::string place = text.Find(originalName) ? originalName : task.Name;
    if (place != task.Name)
        text.Remove(task.Name);
    TAutostartTasks autostart(AutostartFolderOf(FSettings));
    // A logon task leaves the crontab, which is written only if it changed, and its autostart
    // entry is replaced.
    if (task.Trigger.Kind == tkLogon) {
        text.Remove(place);
        if (text.Text() != before)
            crontab.Write(text.Text());
        autostart.Remove(originalName);
        autostart.Put(task);
        return;
    }
    // For the other kinds, autostart copies under both names are removed, so the task lives in one
    // store only.
    text.Put(task, place);
    crontab.Write(text.Text());
    autostart.Remove(task.Name);
    if (!originalName.empty())
        autostart.Remove(originalName);
}

void TTaskScheduler::DeleteTasks(const std::vector<std::string>& names) {
    const TCrontab crontab(FSettings.CrontabCommand);
    const std::string before = crontab.Read();
    TCrontabText text(before);
    // All names are removed from one text, and names not found are ignored; the crontab is written
    // at most once.
    for (const std::string& name : names)
        text.Remove(name);
    if (text.Text() != before)
        crontab.Write(text.Text());
    TAutostartTasks autostart(AutostartFolderOf(FSettings));
    for (const std::string& name : names)
        autostart.Remove(name);
}

void TTaskScheduler::RunTask(const TScheduledTask& task) {
    // One run of a task at a time: its result must belong to the run it is shown for.
    if (IsRunning(task.Name))
        throw Exception("The task \"" + task.Name + "\" is running.");
    // As cron does: in the home folder (the command changes to its own folder itself).
    FRuns[task.Name] = std::make_unique<TRun>(task.ShellCommand(), GetHomeFolder());
}

std::vector<std::string> TTaskScheduler::PollRuns() {
    std::vector<std::string> ended;
    for (auto& [name, run] : FRuns)
        if (!run->Reported && run->Process.Poll()) {
            run->Reported = true;
            ended.push_back(name);
        }
    return ended;
}

bool TTaskScheduler::IsRunning(const std::string& name) const {
    const auto found = FRuns.find(name);
    return found != FRuns.end() && !found->second->Process.Poll();
}

bool TTaskScheduler::AnyRunning() const {
    return std::any_of(FRuns.begin(), FRuns.end(),
                       [](const auto& run) { return !run.second->Process.Poll(); });
}

std::string TTaskScheduler::AccountHome() const {
    if (!FSettings.AccountHome.empty())
        return FSettings.AccountHome;
    const passwd* entry = getpwnam(FAccount.c_str());
    return entry && entry->pw_dir ? entry->pw_dir : std::string();
}

// The last "<end time> <exit code>" line cron's runs of the task left.
std::optional<std::string> TTaskScheduler::LastCronResult(const std::string& name) const {
    // A missing file yields no lines, so sscanf fails on the empty string and there is no result.
    std::ifstream file(std::filesystem::path(AccountHome()) / TaskResultsFolder / TaskResultFileName(name));
    std::string line, last;
    while (std::getline(file, line))
        if (!line.empty())
            last = line;
    long long ended = 0;
    int code = 0;
    if (std::sscanf(last.c_str(), "%lld %d", &ended, &code) != 2)
        return std::nullopt;
    const std::time_t when = static_cast<std::time_t>(ended);
    std::tm local{};
    localtime_r(&when, &local);
    // A line "<end time> 1" becomes "1 at " followed by the end time in local time as
    // year-month-day hour:minute.
    return fmt::format("{} at {:%Y-%m-%d %H:%M}", code, local);
}

std::optional<std::string> TTaskScheduler::LastResult(const std::string& name) const {
    const auto found = FRuns.find(name);
    if (found == FRuns.end())
        return LastCronResult(name);
    const std::optional<int> code = found->second->Process.Poll();
    if (!code)
        return "Running";
    // A negative code from Poll is shown as "killed".
    return *code < 0 ? std::string("killed") : std::to_string(*code);
}

} // namespace zandolin
