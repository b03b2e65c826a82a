/*
 * Forwards additions and reads to a recent-files list bound to its registry key.
 */
#include "base/USqlMruList.h"

namespace zandolin {

void TSqlMruList::Add(std::string_view fileName) {
    FList.Add(fileName);
}

std::vector<std::string> TSqlMruList::Items() const {
    return FList.Items();
}

} // namespace zandolin
