#include "cmdline/UConsoleLogAppender.h"

#include "cmdline/UConsole.h"

#include <utility>

namespace zandolin {

TConsoleLogAppender::TConsoleLogAppender(std::string programName, uint8_t level)
    : ProgramName(std::move(programName)) {
    Level = level;
}

void TConsoleLogAppender::Append(std::string_view text) {
    // The text starts with a tag such as "[error]\t"; a terminal reads better with "error: ".
    std::string line = ProgramName + ": ";
    if (text.starts_with('[')) {
        size_t end = text.find("]\t");
        if (end != std::string_view::npos) {
            line += std::string(text.substr(1, end - 1)) + ": ";
            text.remove_prefix(end + 2);
        }
    }
    if (WasShown(text))
        return;
    TConsole::WriteLine(line + std::string(text));
}

// An error travels up through several layers, and the next one may log it again without the
// context the first gave it: standard error shows it once.
bool TConsoleLogAppender::WasShown(std::string_view text) {
    std::lock_guard lock(LastLock);
    // The same message again is another failure (of the next item, say), and is shown.
    if (Last.size() > text.size() && Last.find(text) != std::string::npos)
        return true;
    Last = text;
    return false;
}

} // namespace zandolin
