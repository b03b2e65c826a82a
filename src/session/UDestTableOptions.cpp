/*
 * Stores the destination table options in an INI section, reads them back and compares them field
 * by field. Saving writes the load type as its position in StoredLoadTypes. Reading accepts that
 * digit or the word, so files stay numeric while hand-edited words still load. Flags left at their
 * default are deleted rather than written, and the update key is written only for load types that
 * use it. Loading does not touch DestSchema.
 */
#include "session/UDestTableOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UValueChoice.h"
#include "session/ULoadSettingsKeys.h"

#include <array>

namespace zandolin {

namespace {

// The stored number of a load type is its position here.
constexpr std::array<std::string_view, 5> StoredLoadTypes = {"Append", "Replace", "Update", "Upsert",
                                                             "Refresh"};

// An encoding name of the script file, in any letter case; empty is UTF-16 without byte order mark.
std::string ReadEncoding(const TMyIniFile& ini, std::string_view section) {
    const std::string value = ini.ReadString(section, "SqlToSqlEncoding", "");
    // A blank or whitespace-only value means UTF-16. It is returned as empty and never passed to
    // ChooseValue.
    if (Trim(value).empty())
        return "";
    return ChooseValue("SqlToSqlEncoding", value,
                       {"UTF-8 + BOM", "Unicode", "Unicode Big Endian", "ANSI", "UTF-8"},
                       "UTF-8 + BOM, Unicode, Unicode Big Endian, ANSI, UTF-8 (or nothing for UTF-16)");
}

// The stored number or the word in any letter case; an absent or empty value is "Append" (0).
std::string ReadLoadType(const TMyIniFile& ini, std::string_view section) {
    const std::string value = Trim(ini.ReadString(section, "LoadType", ""));
    if (value.empty())
        return std::string(StoredLoadTypes[0]);
    // Only a single digit below the array size reads as a number: "3" gives "Upsert", while "5"
    // goes to ChooseValue as a word.
    if (value.size() == 1 && value[0] >= '0' && value[0] < '0' + static_cast<int>(StoredLoadTypes.size()))
        return std::string(StoredLoadTypes[value[0] - '0']);
    return ChooseValue("LoadType", value, {"Append", "Replace", "Update", "Upsert", "Refresh"},
                       "Append, Replace, Update, Upsert, Refresh (or 0, 1, 2, 3, 4)");
}

} // namespace

// The match is exact and case-sensitive; any other text, such as "Struct Only", gives -1.
int TDestTableOptions::LoadTypeNumber(std::string_view loadType) {
    for (size_t i = 0; i < StoredLoadTypes.size(); ++i)
        if (StoredLoadTypes[i] == loadType)
            return static_cast<int>(i);
    return -1;
}

bool TDestTableOptions::UsesUpdateKey() const {
    const int number = LoadTypeNumber(LoadType);
    // 2 and 3 are the positions of "Update" and "Upsert" in StoredLoadTypes.
    return number == 2 || number == 3;
}

void TDestTableOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    // LoadType is mutable so that a const save can fill in the default; afterwards the model
    // compares as "Replace".
    if (LoadType.empty())
        LoadType = "Replace";
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "DestTable", DestTable);
    // A load type without a stored number (-1) leaves any earlier "LoadType" key in the file as it
    // was.
    if (const int number = LoadTypeNumber(LoadType); number >= 0)
        ini.WriteInteger(section, "LoadType", number);
    // "Refresh" writes the key only when one is set; "Append" and "Replace" never write it, so an
    // earlier key stays in the file.
    if (UsesUpdateKey() || (LoadType == "Refresh" && !UpdateKey.empty()))
        ini.WriteString(section, "UpdateKey", UpdateKey);
    ini.WriteString(section, "SaveToSqlFile", SaveToSqlFile);
    ini.WriteString(section, "SqlToSqlEncoding", SqlToSqlEncoding);
    // Off is the default when reading, so the key is removed instead of being written as false.
    if (KeepNotNull)
        ini.WriteBool(section, "KeepNotNull", true);
    else
        ini.DeleteKey(section, "KeepNotNull");
    if (KeepChecks)
        ini.WriteBool(section, "KeepChecks", true);
    else
        ini.DeleteKey(section, "KeepChecks");
    WriteLoadSettings(ini, section, Load);
}

void TDestTableOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    DestTable = ini.ReadString(section, "DestTable", "");
    if (DestTable.empty())
        DestTable = ini.ReadString(section, "Table", "");
    LoadType = ReadLoadType(ini, section);
    UpdateKey = ini.ReadString(section, "UpdateKey", "");
    SaveToSqlFile = ini.ReadString(section, "SaveToSqlFile", "");
    SqlToSqlEncoding = ReadEncoding(ini, section);
    KeepNotNull = ini.ReadBool(section, "KeepNotNull", false);
    KeepChecks = ini.ReadBool(section, "KeepChecks", false);
    Load = ReadLoadSettings(ini, section);
}

bool TDestTableOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestTableOptions*>(&other);
    return same && DestTable == same->DestTable && LoadType == same->LoadType &&
           UpdateKey == same->UpdateKey && SaveToSqlFile == same->SaveToSqlFile &&
           SqlToSqlEncoding == same->SqlToSqlEncoding && KeepNotNull == same->KeepNotNull &&
           KeepChecks == same->KeepChecks && Load == same->Load;
}

} // namespace zandolin
