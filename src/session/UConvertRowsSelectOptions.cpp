/*
 * Writes and reads which rows a session takes (a load type and counts of rows to load and to skip)
 * under one section of the session file, and compares two such models.
 */
#include "session/UConvertRowsSelectOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UValueChoice.h"

namespace zandolin {

bool TConvertRowsSelectOptions::IsPart() const {
    // Compared in lower case, so "Part", "PART" and "part" all count as a partial load.
    return LowerCase(LoadRowsType) == "part";
}

void TConvertRowsSelectOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "LoadRowsType", LoadRowsType);
    ini.WriteInt64(section, "LoadRows", LoadRows);
    ini.WriteInt64(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    LoadRowsType = ini.ReadString(section, "LoadRowsType", "");
    // A blank or missing type is kept as read; any other value goes through ChooseValue with the
    // two allowed values "All" and "Part".
    if (!Trim(LoadRowsType).empty())
        LoadRowsType = ChooseValue("LoadRowsType", LoadRowsType, {"All", "Part"});
    // Missing counts read as 0.
    LoadRows = ini.ReadInt64(section, "LoadRows", 0);
    SkipRows = ini.ReadInt64(section, "SkipRows", 0);
}

bool TConvertRowsSelectOptions::IsSame(const TDataConvertModel& other) const {
    // A model of another type never compares equal, whatever its values.
    const auto* same = dynamic_cast<const TConvertRowsSelectOptions*>(&other);
    return same && LoadRowsType == same->LoadRowsType && LoadRows == same->LoadRows &&
           SkipRows == same->SkipRows;
}

} // namespace zandolin
