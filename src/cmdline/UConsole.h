#pragma once
// Standard error of a command-line run: error lines, and on a terminal one status line that is
// redrawn in place. Writing an error line first clears the status line, so the two never mix.

#include <string_view>

namespace zandolin {

class TConsole {
public:
    // Whether standard error is a terminal, so a status line redrawn in place makes sense.
    static bool IsTerminal();
    // Replaces the status line with text.
    static void ShowStatus(std::string_view text);
    // Replaces the status line with text and moves on to a new line, so it stays on the screen.
    static void EndStatus(std::string_view text);
    // One line of its own, after clearing the status line.
    static void WriteLine(std::string_view text);
};

} // namespace zandolin
