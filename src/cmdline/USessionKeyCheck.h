#pragma once
// Checks the keys of a session file's [Load] section (and of its logon sections when it logs on
// from them) before it runs: a key that no kind of session
// knows would be ignored, and the run would do something else than the file says. A near miss of a
// known key (LoadTyp) is a typing mistake and is refused; any other unknown key is only reported.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// Whether an unknown name is close enough to the known one to be a misspelling of it.
bool IsNearMiss(std::string_view name, std::string_view known);

// The unknown keys of a section, compared without regard to letter case.
struct TSessionKeyFindings {
    std::vector<std::string> Misspelt; // near misses of a known key, each naming it: to be refused
    std::vector<std::string> Unknown;  // any other unknown key: to be reported
};

TSessionKeyFindings CheckSessionKeys(const std::string& fileName, std::string_view section,
                                     const std::vector<std::string_view>& known);

} // namespace zandolin
