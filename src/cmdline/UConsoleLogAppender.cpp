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
    TConsole::WriteLine(line + std::string(text));
}

} // namespace zandolin
