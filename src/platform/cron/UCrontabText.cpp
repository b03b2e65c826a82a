/*
 * Keeps the crontab text as a sequence of entries: a task of the program is two lines, a "#
 * Zandolin task:" tag line of name="value" pairs followed by its cron line, and every other line
 * is kept byte for byte. The constructor pairs lines into tasks with ParseTaskLines; Put and
 * Remove change only task entries, and Text joins all entries again, so other lines survive the
 * round trip. Each cron line wraps the task's command between a shell guard (year for one-time
 * tasks, start date and interval for repeated ones) and a recorder that appends the exit code and
 * time to a results file. Reading rebuilds both from the tag and needs an exact match.
 */
#include "platform/cron/UCrontabText.h"

#include "base/UStrUtil.h"

#include <cctype>
#include <cstdint>
#include <fmt/format.h>

namespace zandolin {

namespace {

constexpr std::string_view TagStart = "# Zandolin task: ";

struct TKindWord {
    TTriggerKind Kind;
    const char* Word;
};
// A kind missing from this table writes no trigger pair, and ApplyTag then rejects the tag when it
// is read.
constexpr TKindWord KindWords[] = {
    {tkOnce, "once"},       {tkDaily, "daily"},       {tkWeekly, "weekly"},
    {tkMonthly, "monthly"}, {tkSystemStart, "start"},
};

// A quote or backslash gets a backslash before it, which TagPairs removes; a"b is written as
// "a\"b".
std::string TagValue(std::string_view value) {
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string TagLine(const TScheduledTask& task) {
    std::string line = std::string(TagStart) + "name=" + TagValue(task.Name) +
                       " creator=" + TagValue(task.Creator) + " comment=" + TagValue(task.Comment);
    for (const TKindWord& kind : KindWords)
        if (kind.Kind == task.Trigger.Kind)
            line += std::string(" trigger=\"") + kind.Word + "\"";
    const TTaskTrigger& trigger = task.Trigger;
    // Cron fields hold only day and month, so the year travels in the tag and in the guard.
    if (trigger.Kind == tkOnce)
        line += fmt::format(" year=\"{}\"", trigger.StartDate.Year);
    // The zero padding keeps the value at the fixed ten characters ParseDate expects.
    if (HasStartDate(trigger))
        line += fmt::format(" start=\"{:04}-{:02}-{:02}\"", trigger.StartDate.Year, trigger.StartDate.Month,
                            trigger.StartDate.Day);
    // Written only above 1, matching the range 2 to 99 that ApplyTag accepts.
    if (trigger.Every > 1)
        line += fmt::format(" every=\"{}\"", trigger.Every);
    return line;
}

// name="value" pairs of a tag line (after its start); nothing when the line is damaged.
std::optional<std::vector<std::pair<std::string, std::string>>> TagPairs(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        // The name is the trimmed text before "=\"", so the blank between pairs falls into the
        // next name. Example: name="a\"b" every="3" gives ("name", a"b) and ("every", "3"); a
        // trailing blank with no pair after it makes the line damaged.
        const size_t equals = text.find("=\"");
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::string name(TrimView(text.substr(0, equals)));
        std::string value;
        size_t i = equals + 2;
        for (; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                ++i;
            value += text[i];
        }
        // A value without its closing quote makes the line damaged.
        if (i >= text.size())
            return std::nullopt;
        pairs.emplace_back(std::move(name), std::move(value));
        text.remove_prefix(i + 1);
    }
    return pairs;
}

// The set bits from first to last as a comma list: days of week 1 and 3 give "1,3".
std::string NumberList(const auto& bits, int first, int last) {
    std::string list;
    for (int i = first; i <= last; ++i)
        if (bits[i])
            list += (list.empty() ? "" : ",") + std::to_string(i);
    return list;
}

std::string ScheduleFields(const TTaskTrigger& trigger) {
    // Cron wants the minute before the hour.
    const std::string clock = fmt::format("{} {} ", trigger.Minute, trigger.Hour);
    switch (trigger.Kind) {
    case tkOnce:
        return clock + fmt::format("{} {} *", trigger.StartDate.Day, trigger.StartDate.Month);
    case tkDaily:
        return clock + "* * *";
    case tkWeekly:
        return clock + "* * " + NumberList(trigger.DaysOfWeek, 0, 6);
    case tkMonthly:
        return clock + NumberList(trigger.DaysOfMonth, 1, 31) + " * *";
    default:
        // Start tasks, and any kind not listed, run at boot.
        return "@reboot";
    }
}

// Cron would end the command at a "%" and feed the rest to its input.
std::string CronEscape(std::string_view command) {
    // "/bin/date +%Y" is written as "/bin/date +\%Y"; cron turns it back before running.
    return ReplaceAll(command, "%", "\\%");
}

// Cron gives a dated line every year; the year test keeps a one-time task from running again.
std::string YearGuard(int year) {
    // The older form of the year test, still read from lines written before runs were recorded.
    return fmt::format("[ \"$(/bin/date +%Y)\" = {} ] && ", year);
}

std::string NewYearGuard(int year) {
    // The "|| exit 0" form ends the shell before the command and the recorder, so no result is
    // written in another year.
    return fmt::format("[ \"$(/bin/date +%Y)\" = {} ] || exit 0; ", year);
}

// Cron cannot start on a date or count every n days or weeks: the command counts today's local date
// (as a day number) from the start.
std::string StartGuard(const TTaskTrigger& trigger) {
    // date +%F prints today's local date; reading that date back as UTC midnight and dividing the
    // seconds by 86400 gives a whole day number t to compare with the start's DayNumber.
    const int64_t start = DayNumber(trigger.StartDate);
    std::string guard =
        fmt::format("t=$(( $(/bin/date -u -d \"$(/bin/date +%F)\" +%s) / 86400 )); [ \"$t\" -ge {} ]", start);
    // The count runs in whole cycles of cycle.Days from cycle.FirstDay. Example with Days 7 and
    // Every 2: t = FirstDay + 7 gives 1 % 2 = 1 and exits, t = FirstDay + 14 gives 0 and runs.
    if (trigger.Every > 1) {
        const TCycle cycle = CycleOf(trigger);
        guard +=
            fmt::format(" && [ $(( (t - {}) / {} % {} )) = 0 ]", cycle.FirstDay, cycle.Days, trigger.Every);
    }
    return guard + " || exit 0; ";
}

// What runs before the command: the year of a one-time task, the start of a repeated one.
std::string Guard(const TTaskTrigger& trigger) {
    if (trigger.Kind == tkOnce)
        return NewYearGuard(trigger.StartDate.Year);
    return HasStartDate(trigger) ? StartGuard(trigger) : "";
}

// After the command: its exit code and the time it ended, appended to the task's results file
// under the home of the account that runs it (cron sets HOME), where the task list reads them.
std::string Recorder(std::string_view taskName) {
    // r=$? catches the status of the braced command; the appended line is the epoch seconds and
    // that code.
    return fmt::format(
        "; r=$?; d=\"$HOME/{}\"; /bin/mkdir -p \"$d\" && /bin/echo \"$(/bin/date +%s) $r\" >>\"$d\"/{}",
        TaskResultsFolder, TaskResultFileName(taskName)); // a file name of plain characters
}

std::string CronLine(const TScheduledTask& task) {
    // The braces group the task's command, so the guard's exit skips all of it and $? afterwards
    // is the command's status.
    const std::string command =
        Guard(task.Trigger) + "{ " + task.ShellCommand() + "; }" + Recorder(task.Name);
    // The whole command is escaped, guard and recorder included, since their date formats contain
    // "%".
    return ScheduleFields(task.Trigger) + " " + CronEscape(command);
}

bool ParseNumber(std::string_view text, int low, int high, int& number) {
    // At most four digits and no sign, so std::stoi cannot overflow or see a negative number.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    number = std::stoi(std::string(text));
    return number >= low && number <= high;
}

bool ParseDate(std::string_view text, TCalendarDate& date) {
    // Only the fixed form YYYY-MM-DD, with years from 1970; day 31 is accepted in any month.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           ParseNumber(text.substr(0, 4), 1970, 9999, date.Year) &&
           ParseNumber(text.substr(5, 2), 1, 12, date.Month) &&
           ParseNumber(text.substr(8, 2), 1, 31, date.Day);
}

template <size_t N> bool ParseNumberList(std::string_view text, int low, int high, std::bitset<N>& bits) {
    for (const std::string& part : SplitText(text, ',')) {
        int number = 0;
        if (!ParseNumber(part, low, high, number))
            return false;
        // A repeated number only sets its bit again.
        bits[number] = true;
    }
    return true;
}

// Reads the five schedule fields back into the trigger whose kind and year the tag gave.
bool ParseSchedule(const std::vector<std::string>& fields, TTaskTrigger& trigger) {
    if (!ParseNumber(fields[0], 0, 59, trigger.Minute) || !ParseNumber(fields[1], 0, 23, trigger.Hour))
        return false;
    // Day of month and day of week collapse to "d" and "w" unless "*", and the month field is kept
    // as written, so for daily, weekly and monthly tasks it must be "*". Example: "30 6 * * 1,3"
    // gives "* * w".
    const std::string pattern =
        (fields[2] == "*" ? "*" : "d") + std::string(" ") + fields[3] + " " + (fields[4] == "*" ? "*" : "w");
    switch (trigger.Kind) {
    case tkOnce:
        // A one-time line needs a day and month and a "*" day of week.
        return fields[4] == "*" && ParseNumber(fields[2], 1, 31, trigger.StartDate.Day) &&
               ParseNumber(fields[3], 1, 12, trigger.StartDate.Month);
    case tkDaily:
        return pattern == "* * *";
    case tkWeekly:
        return pattern == "* * w" && ParseNumberList(fields[4], 0, 6, trigger.DaysOfWeek);
    case tkMonthly:
        return pattern == "d * *" && ParseNumberList(fields[2], 1, 31, trigger.DaysOfMonth);
    default:
        return false;
    }
}

// The command of a cron line after `fields` schedule fields, each followed by one blank.
std::optional<std::string_view> SplitFields(std::string_view line, int count,
                                            std::vector<std::string>& fields) {
    // Fields are cut at single blanks as CronLine writes them; two blanks in a row give an empty
    // field, which ParseNumber rejects.
    for (int i = 0; i < count; ++i) {
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            return std::nullopt;
        fields.emplace_back(line.substr(0, blank));
        line.remove_prefix(blank + 1);
    }
    return line;
}

bool ParseCronLine(std::string_view line, TScheduledTask& task) {
    std::vector<std::string> fields;
    std::optional<std::string_view> command =
        SplitFields(line, task.Trigger.Kind == tkSystemStart ? 1 : 5, fields);
    if (!command)
        return false;
    if (task.Trigger.Kind == tkSystemStart ? fields[0] != "@reboot" : !ParseSchedule(fields, task.Trigger))
        return false;
    std::string unescaped = ReplaceAll(*command, "\\%", "%");
    std::string_view shell = unescaped;
    const int year = task.Trigger.StartDate.Year;
    // Built from the name in the tag, so a cron line only matches the tag that names the same
    // task.
    const std::string recorder = "; }" + Recorder(task.Name);
    if (shell.ends_with(recorder)) {
        // as the program writes lines now: the run's result is recorded
        shell.remove_suffix(recorder.size());
        // The guard is rebuilt from the parsed trigger, so any field that shapes it must reproduce
        // the written text exactly.
        const std::string guard = Guard(task.Trigger) + "{ ";
        if (!shell.starts_with(guard))
            return false;
        shell.remove_prefix(guard.size());
        return ParseShellCommand(shell, task);
    }
    // Older lines without a recorder: only one-time tasks carried a guard, the year test.
    if (task.Trigger.Kind == tkOnce) {
        const std::string guard = YearGuard(year); // a line written before runs were recorded
        if (!shell.starts_with(guard))
            return false;
        shell.remove_prefix(guard.size());
    }
    return ParseShellCommand(shell, task);
}

bool ApplyTag(const std::vector<std::pair<std::string, std::string>>& pairs, TScheduledTask& task) {
    // Unknown names are ignored and a repeated name takes its last value.
    bool known = false;
    for (const auto& [name, value] : pairs) {
        if (name == "name")
            task.Name = value;
        else if (name == "creator")
            task.Creator = value;
        else if (name == "comment")
            task.Comment = value;
        else if (name == "year" && !ParseNumber(value, 1970, 9999, task.Trigger.StartDate.Year))
            return false;
        else if (name == "start" && !ParseDate(value, task.Trigger.StartDate))
            return false;
        else if (name == "every" && !ParseNumber(value, 2, 99, task.Trigger.Every))
            return false;
        // Runs for every pair but only acts on a "trigger" pair whose word is in KindWords.
        for (const TKindWord& kind : KindWords)
            if (name == "trigger" && value == kind.Word) {
                task.Trigger.Kind = kind.Kind;
                known = true;
            }
    }
    // A tag needs a known trigger and a non-empty name.
    return known && !task.Name.empty();
}

std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    return line;
}

// The lines of the text, each with its "\n" (the last one may have none).
std::vector<std::string_view> LinesOf(std::string_view text) {
    // Lines keep their "\n" so that Text rebuilds the crontab unchanged.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

} // namespace

std::string TaskResultFileName(std::string_view taskName) {
    std::string name;
    // Different names can give the same readable part ("a b" and "a_b" both give "a_b"), so the
    // hash of the full name follows it in the file name.
    for (const char c : taskName)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    // FNV-1a: the same number for the name in every version, so a task finds its results again
    uint32_t hash = 2166136261u;
    for (const char c : taskName)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return fmt::format("{}-{:08x}.result", name, hash);
}

std::string TaskCrontabLines(const TScheduledTask& task) {
    // Tag line first, then cron line, each ending with "\n".
    return TagLine(task) + "\n" + CronLine(task) + "\n";
}

std::optional<TScheduledTask> ParseTaskLines(std::string_view tagLine, std::string_view cronLine) {
    tagLine = WithoutLineEnd(tagLine);
    if (!tagLine.starts_with(TagStart))
        return std::nullopt;
    auto pairs = TagPairs(tagLine.substr(TagStart.size()));
    TScheduledTask task;
    // The tag is applied first, so ParseCronLine knows the name, trigger kind, year and start.
    if (!pairs || !ApplyTag(*pairs, task) || !ParseCronLine(WithoutLineEnd(cronLine), task))
        return std::nullopt;
    return task;
}

TCrontabText::TCrontabText(std::string_view text) {
    const std::vector<std::string_view> lines = LinesOf(text);
    // Lines pair greedily: a tag whose next line does not parse stays a foreign line, and that
    // next line is tried again as a tag.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::optional<TScheduledTask> task;
        if (i + 1 < lines.size())
            task = ParseTaskLines(lines[i], lines[i + 1]);
        if (task) {
            // The original text of both lines is kept, not rebuilt, so a task left unchanged is
            // written back byte for byte.
            FEntries.push_back({std::string(lines[i]) + std::string(lines[i + 1]), std::move(task)});
            ++i;
        } else {
            FEntries.push_back({std::string(lines[i]), std::nullopt});
        }
    }
}

std::string TCrontabText::Text() const {
    std::string text;
    for (const TEntry& entry : FEntries)
        text += entry.Lines;
    return text;
}

std::vector<TScheduledTask> TCrontabText::Tasks() const {
    std::vector<TScheduledTask> tasks;
    for (const TEntry& entry : FEntries)
        if (entry.Task)
            tasks.push_back(*entry.Task);
    return tasks;
}

// The pointer points into FEntries and no longer holds after Put or Remove.
const TScheduledTask* TCrontabText::Find(std::string_view name) const {
    for (const TEntry& entry : FEntries)
        if (entry.Task && entry.Task->Name == name)
            return &*entry.Task;
    return nullptr;
}

TCrontabText::TEntry* TCrontabText::FindEntry(std::string_view name) {
    for (TEntry& entry : FEntries)
        if (entry.Task && entry.Task->Name == name)
            return &entry;
    return nullptr;
}

void TCrontabText::Put(const TScheduledTask& task, std::string_view replacedName) {
    // A non-empty replacedName renames: the entry of the old name is overwritten in place and
    // keeps its position.
    TEntry* entry = FindEntry(replacedName.empty() ? std::string_view(task.Name) : replacedName);
    if (!entry) {
        // A last foreign line without its line end would run into the task's tag.
        if (!FEntries.empty() && !FEntries.back().Lines.ends_with('\n'))
            FEntries.back().Lines += '\n';
        // A task with no entry yet is appended at the end.
        entry = &FEntries.emplace_back();
    }
    *entry = {TaskCrontabLines(task), task};
}

bool TCrontabText::Remove(std::string_view name) {
    const TEntry* entry = FindEntry(name);
    if (!entry)
        return false;
    // The index comes from the pointer's distance to the start of the vector that FindEntry
    // searched.
    FEntries.erase(FEntries.begin() + (entry - FEntries.data()));
    return true;
}

} // namespace zandolin
