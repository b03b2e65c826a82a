/*
 * Saves and reads a batch destination's load type, three table-creation flags and load settings in
 * one section. A flag is written only when it differs from its default and is deleted otherwise,
 * so a section with none of these keys reads back as the defaults.
 */
#include "session/UDestBatchDBOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "base/UValueChoice.h"
#include "session/ULoadSettingsKeys.h"

namespace zandolin {

void TDestBatchDBOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "LoadType", LoadType);
    // KeepNotNull and KeepChecks default to false and are stored only when true. CopyViews
    // defaults to true and is stored only when false. These defaults must match the ones used in
    // LoadFromFile.
    if (KeepNotNull)
        ini.WriteBool(section, "KeepNotNull", true);
    else
        ini.DeleteKey(section, "KeepNotNull");
    if (KeepChecks)
        ini.WriteBool(section, "KeepChecks", true);
    else
        ini.DeleteKey(section, "KeepChecks");
    if (CopyViews)
        ini.DeleteKey(section, "CopyViews");
    else
        ini.WriteBool(section, "CopyViews", false);
    WriteLoadSettings(ini, section, Load);
}

void TDestBatchDBOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    const TMyIniFile ini{std::string(fileName)};
    KeepNotNull = ini.ReadBool(section, "KeepNotNull", false);
    KeepChecks = ini.ReadBool(section, "KeepChecks", false);
    CopyViews = ini.ReadBool(section, "CopyViews", true);
    Load = ReadLoadSettings(ini, section);
    // The value is trimmed first. An empty value stays empty, "0" becomes "Replace" and "1"
    // becomes "Append". Any other value goes through ChooseValue with the four named choices.
    const std::string value = Trim(ini.ReadString(section, "LoadType", ""));
    if (value.empty() || value == "0" || value == "1")
        LoadType = value.empty() ? "" : value == "0" ? "Replace" : "Append";
    else
        LoadType = ChooseValue("LoadType", value, {"Replace", "Append", "Struct Only", "Refresh"},
                               "Replace, Append, Struct Only, Refresh (or 0 for Replace, 1 for Append)");
}

// The load settings are compared as a whole with their own ==.
bool TDestBatchDBOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestBatchDBOptions*>(&other);
    return same && LoadType == same->LoadType && KeepNotNull == same->KeepNotNull &&
           KeepChecks == same->KeepChecks && CopyViews == same->CopyViews && Load == same->Load;
}

} // namespace zandolin
