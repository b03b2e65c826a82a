/*
 * Maps logon tasks to desktop autostart entries and back. AutostartEntryText writes the entry,
 * with the task's shell command as the one double-quoted argument of "/bin/sh -c" in Exec.
 * ParseAutostartEntry reverses this through EntryKeys, UnescapeValue and CommandOfExec and then
 * hands the command to ParseShellCommand. TAutostartTasks lists, writes and deletes the ".desktop"
 * files of one folder; EntryFile derives the file from the task name, so Put of the same name
 * overwrites the same file and Remove finds it.
 */
#include "platform/cron/UAutostartTasks.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "base/UTextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <map>

namespace zandolin {

namespace {

namespace fs = std::filesystem;

// Shared by ExecValue and CommandOfExec; the reader only accepts text that begins with exactly
// this prefix.
constexpr std::string_view ExecStart = "/bin/sh -c \"";

// A string value of a desktop entry: a backslash is written twice.
std::string EscapeValue(std::string_view value) {
    return ReplaceAll(value, "\\", "\\\\");
}

// "\s", "\t", "\n" and "\r" become their characters; any other escaped character stands for
// itself, so "\\" gives one backslash; a lone backslash at the end is kept. Example: "a\sb" gives
// "a b".
std::string UnescapeValue(std::string_view value) {
    std::string text;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text += next == 's' ? ' ' : next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            text += value[i];
        }
    }
    return text;
}

// The command as the one quoted argument of "/bin/sh -c", as the Exec key wants it.
std::string ExecValue(std::string_view command) {
    std::string quoted;
    for (char c : command) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // Shell quoting comes first, then "%" is doubled for Exec's field codes, then backslashes are
    // doubled for the desktop value. Example: a\b is quoted as a\\b and ends up as /bin/sh -c
    // "a\\\\b".
    return EscapeValue(ReplaceAll(std::string(ExecStart) + quoted + "\"", "%", "%%"));
}

std::optional<std::string> CommandOfExec(std::string_view value) {
    // Undoes ExecValue's steps in reverse order: the value's escapes first, then "%%" back to "%".
    std::string exec = ReplaceAll(UnescapeValue(value), "%%", "%");
    // The size test rejects text that is only the prefix, such as /bin/sh -c ", whose own quote
    // would otherwise count as the closing one.
    if (!exec.starts_with(ExecStart) || !exec.ends_with('"') || exec.size() <= ExecStart.size())
        return std::nullopt;
    std::string_view quoted = std::string_view(exec).substr(ExecStart.size());
    quoted.remove_suffix(1);
    std::string command;
    // Each backslash is dropped and the character after it is taken literally, undoing ExecValue's
    // quoting.
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size())
            ++i;
        command += quoted[i];
    }
    return command;
}

// The keys of the entry's "[Desktop Entry]" group.
std::map<std::string, std::string> EntryKeys(std::string_view text) {
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    // A line starting with "[" switches groups, so only keys inside "[Desktop Entry]" are kept;
    // emplace keeps the first of a duplicated key.
    for (const std::string& raw : SplitText(text, '\n')) {
        const std::string_view line = TrimView(raw);
        if (line.starts_with('['))
            inGroup = line == "[Desktop Entry]";
        const size_t equals = line.find('=');
        if (inGroup && equals != std::string_view::npos && !line.starts_with('#'))
            keys.emplace(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return keys;
}

std::string KeyValue(const std::map<std::string, std::string>& keys, const std::string& name) {
    const auto found = keys.find(name);
    // A missing key reads as an empty string.
    return found == keys.end() ? std::string() : UnescapeValue(found->second);
}

} // namespace

std::string AutostartEntryText(const TScheduledTask& task) {
    // Both Name and X-Zandolin-Task hold the task name; only X-Zandolin-Task is read back.
    std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapeValue(task.Name) + "\n";
    if (!task.Comment.empty())
        text += "Comment=" + EscapeValue(task.Comment) + "\n";
    text += "Exec=" + ExecValue(task.ShellCommand()) +
            "\nTerminal=false\nX-Zandolin-Task=" + EscapeValue(task.Name) +
            "\nX-Zandolin-Creator=" + EscapeValue(task.Creator) + "\n";
    return text;
}

std::optional<TScheduledTask> ParseAutostartEntry(std::string_view text) {
    const std::map<std::string, std::string> keys = EntryKeys(text);
    TScheduledTask task;
    task.Name = KeyValue(keys, "X-Zandolin-Task");
    // A missing Exec passes an empty value, which CommandOfExec rejects.
    std::optional<std::string> command = CommandOfExec(keys.count("Exec") ? keys.at("Exec") : "");
    // An entry without the task key, with an Exec the program did not write, or with a command
    // ParseShellCommand refuses is not one of the program's tasks.
    if (task.Name.empty() || !command || !ParseShellCommand(*command, task))
        return std::nullopt;
    task.Comment = KeyValue(keys, "Comment");
    task.Creator = KeyValue(keys, "X-Zandolin-Creator");
    // Entries of this folder only hold logon tasks; the trigger's other fields keep their
    // defaults.
    task.Trigger.Kind = tkLogon;
    return task;
}

std::string TAutostartTasks::EntryFile(std::string_view name) const {
    std::string file = "zandolin-task-";
    // Bytes of 0x80 and above are always encoded, whatever the locale says about letters. Example:
    // "Back up 1" becomes "zandolin-task-Back_20up_201.desktop"; "_" itself becomes "_5f", so
    // encoded and literal underscores cannot meet.
    for (unsigned char c : name) {
        if (std::isalnum(c) && c < 0x80)
            file += static_cast<char>(c);
        else if (c == '-')
            file += '-';
        else
            file += fmt::format("_{:02x}", c);
    }
    return FFolder + "/" + file + ".desktop";
}

std::vector<TScheduledTask> TAutostartTasks::Tasks() const {
    std::vector<TScheduledTask> tasks;
    std::error_code error;
    // The error_code overload leaves a missing or unreadable folder as an empty list instead of
    // throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(FFolder, error)) {
        if (entry.path().extension() != ".desktop")
            continue;
        std::string text;
        // A file removed between listing and reading is skipped.
        if (!ReadTextFileIfExists(entry.path().string(), text))
            continue;
        if (std::optional<TScheduledTask> task = ParseAutostartEntry(text))
            tasks.push_back(std::move(*task));
    }
    // Directory order is unspecified, so tasks are sorted by name.
    std::sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return tasks;
}

void TAutostartTasks::Put(const TScheduledTask& task) {
    std::error_code error;
    fs::create_directories(FFolder, error);
    if (error)
        throw EInOutError("Cannot create \"" + FFolder + "\": " + error.message());
    // The file follows the new name, so the entry under an earlier name of the task stays until
    // Remove is called for it.
    WriteFileAtomic(EntryFile(task.Name), AutostartEntryText(task), 0600);
}

bool TAutostartTasks::Remove(std::string_view name) {
    const std::string file = EntryFile(name);
    // std::remove leaves errno set on failure; ENOENT means there was no entry, which is not an
    // error.
    if (std::remove(file.c_str()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    throw EInOutError("Cannot delete \"" + file + "\": " + std::strerror(errno));
}

} // namespace zandolin
