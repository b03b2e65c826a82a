#pragma once
// A crontab as the program edits it. Each task is two lines: a tag comment with the task's name,
// creator, comment and trigger, then the cron line that runs it:
//
//   # Zandolin task: name="Nightly orders" creator="anna" comment="" trigger="weekly"
//   30 2 * * 1,5 '/home/anna/Documents/Zandolin/orders.sh'
//
// Every other line (comments, blank lines, variables, other programs' jobs) is kept byte for byte.

#include "platform/cron/UScheduledTask.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TCrontabText {
public:
    explicit TCrontabText(std::string_view text);

    std::string Text() const;
    std::vector<TScheduledTask> Tasks() const;
    const TScheduledTask* Find(std::string_view name) const;
    // Puts the task in the place of the task named `replacedName` (its own name when empty), or at
    // the end when there is none.
    void Put(const TScheduledTask& task, std::string_view replacedName = {});
    // False when there is no such task.
    bool Remove(std::string_view name);

private:
    struct TEntry {
        std::string Lines; // a foreign line with its line end, or a task's two lines
        std::optional<TScheduledTask> Task;
    };
    TEntry* FindEntry(std::string_view name);

    std::vector<TEntry> FEntries;
};

// Where cron's runs of a task leave "<end time> <exit code>" lines: this folder under the home of
// the account that runs it, a file per task.
inline constexpr std::string_view TaskResultsFolder = ".local/state/zandolin/tasks";
std::string TaskResultFileName(std::string_view taskName);

// The two lines of a task, each ended by "\n".
std::string TaskCrontabLines(const TScheduledTask& task);
// The task of a tag line and the cron line after it; nothing when either is not as the program
// writes them.
std::optional<TScheduledTask> ParseTaskLines(std::string_view tagLine, std::string_view cronLine);

} // namespace zandolin
