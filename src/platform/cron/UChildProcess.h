#pragma once
// Programs the scheduling layer starts: the crontab program, whose output and message it needs, and
// a task run now, which runs on its own and is asked for its exit status later.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zandolin {

struct TProcessResult {
    int ExitCode = -1; // -1 when a signal ended the program
    std::string Out;
    std::string Err;
};

// Runs the program (searched in PATH) with the arguments, feeds it input on its standard input and
// waits for it. Raises Exception when it cannot be started.
TProcessResult RunProcessWithInput(const std::vector<std::string>& command, std::string_view input);

// A command run by /bin/sh in a session of its own, detached from the terminal and the program's
// windows, with no input and its output discarded, in the given folder. The program may end before
// it does; the run then goes on alone.
class TDetachedRun {
public:
    // Raises Exception when the shell cannot be started.
    TDetachedRun(const std::string& shellCommand, const std::string& folder);
    TDetachedRun(const TDetachedRun&) = delete;
    TDetachedRun& operator=(const TDetachedRun&) = delete;

    // The exit status once the command has ended (-1 for a signal), else nothing. Never waits.
    std::optional<int> Poll();
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
    std::optional<int> FExitCode;
};

} // namespace zandolin
