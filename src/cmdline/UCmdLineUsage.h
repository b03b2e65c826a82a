#pragma once
// The texts of --help, --version and of a start without a window.

#include <string>
#include <string_view>

namespace zandolin {

// Every parameter, the logon keys of both databases, the exit codes and examples.
std::string CmdLineHelpText(std::string_view program);
std::string CmdLineVersionText(std::string_view program);
// Two lines pointing at --help.
std::string CmdLineShortUsage(std::string_view program);

} // namespace zandolin
