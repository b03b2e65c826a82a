#pragma once
// Checks the keys of a session file's [Load] section before it runs: a key that no kind of session
// knows would be ignored, and the run would do something else than the file says. A near miss of a
// known key (LoadTyp) is a typing mistake and is refused; any other unknown key is only reported.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// Whether an unknown name is close enough to the known one to be a misspelling of it.
bool IsNearMiss(std::string_view name, std::string_view known);

// Raises naming each key of the section that is a near miss of a known key, with that key; returns
// a warning for each other unknown key. Keys are compared without regard to letter case.
std::vector<std::string> CheckSessionKeys(const std::string& fileName, std::string_view section);

} // namespace zandolin
