#pragma once
// Tasks that start at logon: one desktop autostart entry each (~/.config/autostart/), which the
// desktop session starts when the user logs on. The entry names its task in "X-Zandolin-Task";
// other entries of the folder are not the program's and are left alone.

#include "platform/cron/UScheduledTask.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TAutostartTasks {
public:
    explicit TAutostartTasks(std::string folder) : FFolder(std::move(folder)) {}

    std::vector<TScheduledTask> Tasks() const;
    // Writes the task's entry (the folder is created when missing). Raises EInOutError.
    void Put(const TScheduledTask& task);
    // False when the task has no entry. Raises EInOutError when it cannot be removed.
    bool Remove(std::string_view name);

    // The entry's file for a task name; other characters than letters, digits and "-" are written
    // as "_" and their hex code, so that two names never share a file.
    std::string EntryFile(std::string_view name) const;

private:
    std::string FFolder;
};

// The text of a task's autostart entry, and the task read back from one (nothing when the entry is
// not a task of the program).
std::string AutostartEntryText(const TScheduledTask& task);
std::optional<TScheduledTask> ParseAutostartEntry(std::string_view text);

} // namespace zandolin
