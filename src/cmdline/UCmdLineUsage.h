#pragma once
// The texts of --help, --version and of a start without a window.

#include "cmdline/UCmdLineParams.h"
#include "platform/UComponentVersions.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// Every parameter, the logon keys of the databases (from their tables), the exit codes and examples.
std::string CmdLineHelpText(std::string_view program, const std::vector<TLogonKeySet>& logons);
// The program's version, then each library with the version it runs with, so a bug report from a
// server without a display carries them.
std::string CmdLineVersionText(std::string_view program, const std::vector<TComponentVersion>& components);
// Two lines pointing at --help.
std::string CmdLineShortUsage(std::string_view program);

} // namespace zandolin
