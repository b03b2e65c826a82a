/*
 * Holds the "DBImport"/"DefaultFieldType" value of an INI file in a function-local static string.
 * The string is empty until a load runs, and each load replaces it; an absent key also gives empty
 * text.
 */
#include "base/UDBImportSettings.h"

#include "base/UFolders.h"
#include "base/UMyIniFile.h"

namespace zandolin {

namespace {

std::string& DefaultFieldTypeValue() {
    static std::string value;
    return value;
}

} // namespace

void TDBImportSettings::Load() {
    LoadFromFile(GetConfigFolderPath() + "config.ini");
}

void TDBImportSettings::LoadFromFile(const std::string& fileName) {
    DefaultFieldTypeValue() = TMyIniFile(fileName).ReadString("DBImport", "DefaultFieldType", "");
}

const std::string& TDBImportSettings::DefaultFieldType() {
    return DefaultFieldTypeValue();
}

} // namespace zandolin
