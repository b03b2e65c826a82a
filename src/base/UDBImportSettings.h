#pragma once
// "DBImport" settings of config.ini, read once at start-up; a changed file takes effect at the next start.

#include <string>

namespace zandolin {

class TDBImportSettings {
public:
    // Reads config.ini in the configuration folder; a missing file leaves the defaults.
    static void Load();
    static void LoadFromFile(const std::string& fileName);
    // "DefaultFieldType": when not empty, the destination type of text columns and the table
    // creator's default column type.
    static const std::string& DefaultFieldType();
};

} // namespace zandolin
