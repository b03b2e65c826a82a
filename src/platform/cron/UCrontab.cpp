/*
 * Runs the crontab command given at construction with "-l" to read and "-" to install from
 * standard input, through RunProcessWithInput. A failing exit becomes Exception with crontab's
 * trimmed error output, or with its exit code when it printed nothing.
 */
#include "platform/cron/UCrontab.h"

#include "base/UException.h"
#include "base/UStrUtil.h"
#include "platform/cron/UChildProcess.h"

namespace zandolin {

namespace {

std::vector<std::string> WithArgument(std::vector<std::string> command, const char* argument) {
    command.push_back(argument);
    return command;
}

[[noreturn]] void RaiseCrontabError(const TProcessResult& result) {
    std::string message = Trim(result.Err);
    // With code 1 and no output the message is "crontab ended with exit code 1.".
    if (message.empty())
        message = "crontab ended with exit code " + std::to_string(result.ExitCode) + ".";
    throw Exception(message);
}

} // namespace

std::string TCrontab::Read() const {
    const TProcessResult result = RunProcessWithInput(WithArgument(FCommand, "-l"), {});
    if (result.ExitCode == 0)
        return result.Out;
    // A user who never had a crontab has an empty one.
    if (result.Err.starts_with("no crontab for "))
        return {};
    // RaiseCrontabError never returns, so no return follows.
    RaiseCrontabError(result);
}

void TCrontab::Write(const std::string& text) const {
    // The text arrives on standard input and replaces the whole crontab.
    const TProcessResult result = RunProcessWithInput(WithArgument(FCommand, "-"), text);
    if (result.ExitCode != 0)
        RaiseCrontabError(result);
}

} // namespace zandolin
