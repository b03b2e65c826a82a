#pragma once
// What a run decided on its own about a session (a table it created, columns it paired) goes to the
// program's log and to the run log of a command-line run, where the person who scheduled the
// session reads it.

#include <string_view>

namespace zandolin {

void LogRunInfo(std::string_view text);

} // namespace zandolin
