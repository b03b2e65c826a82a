#include "session/UDestTableOptions.h"

#include "app/UMyIniFile.h"

#include <array>

namespace zandolin {

namespace {

// The stored number of a load type is its position here.
constexpr std::array<std::string_view, 4> StoredLoadTypes = {"Append", "Replace", "Update", "Upsert"};

} // namespace

int TDestTableOptions::LoadTypeNumber(std::string_view loadType) {
    for (size_t i = 0; i < StoredLoadTypes.size(); ++i)
        if (StoredLoadTypes[i] == loadType)
            return static_cast<int>(i);
    return -1;
}

bool TDestTableOptions::UsesUpdateKey() const {
    const int number = LoadTypeNumber(LoadType);
    return number == 2 || number == 3;
}

void TDestTableOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    if (LoadType.empty())
        LoadType = "Replace";
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "DestTable", DestTable);
    if (const int number = LoadTypeNumber(LoadType); number >= 0)
        ini.WriteInteger(section, "LoadType", number);
    if (UsesUpdateKey())
        ini.WriteString(section, "UpdateKey", UpdateKey);
    ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
    ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    DestTable = ini.ReadString(section, "DestTable", "");
    if (DestTable.empty())
        DestTable = ini.ReadString(section, "Table", "");
    const int number = ini.ReadInteger(section, "LoadType", 0);
    if (number >= 0 && number < static_cast<int>(StoredLoadTypes.size()))
        LoadType = StoredLoadTypes[number];
    UpdateKey = ini.ReadString(section, "UpdateKey", "");
    SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
    SqlToSqlEncoding = ini.ReadString(section, "SqlToSqlEncoding", "");
}

bool TDestTableOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestTableOptions*>(&other);
    return same && DestTable == same->DestTable && LoadType == same->LoadType &&
           UpdateKey == same->UpdateKey && SaveToSqlFile == same->SaveToSqlFile &&
           SqlToSqlEncoding == same->SqlToSqlEncoding;
}

} // namespace zandolin
