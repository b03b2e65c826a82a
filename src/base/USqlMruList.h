#pragma once
// The SQL files opened or saved last, kept in the registry store for every SQL window and the
// main window's recent-files menu.

#include "base/UMruList.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TSqlMruList {
public:
    static constexpr const char* RegistryKey = "Software\\Pellucor\\Zandolin\\SqlFileList";

    // Puts the file at the front of the list.
    void Add(std::string_view fileName);
    // The files, the most recent first.
    std::vector<std::string> Items() const;

private:
    TMruList FList{RegistryKey};
};

} // namespace zandolin
