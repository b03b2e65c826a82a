#include "session/ULoadSettingsKeys.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"

namespace zandolin {

namespace {

// A key that holds its default is left out, so files of older versions stay as they were.
void WriteUnlessDefault(TMyIniFile& ini, std::string_view section, std::string_view key, bool value,
                        bool fallback) {
    if (value == fallback)
        ini.DeleteKey(section, key);
    else
        ini.WriteBool(section, key, value);
}

} // namespace

void WriteLoadSettings(TMyIniFile& ini, std::string_view section, const TLoadSettings& settings) {
    const TLoadSettings defaults;
    WriteUnlessDefault(ini, section, "AtomicReplace", settings.AtomicReplace, defaults.AtomicReplace);
    WriteUnlessDefault(ini, section, "RefreshDeletes", settings.RefreshDeletes, defaults.RefreshDeletes);
    if (Trim(settings.RefreshColumn).empty())
        ini.DeleteKey(section, "RefreshColumn");
    else
        ini.WriteString(section, "RefreshColumn", Trim(settings.RefreshColumn));
}

TLoadSettings ReadLoadSettings(const TMyIniFile& ini, std::string_view section) {
    const TLoadSettings defaults;
    TLoadSettings settings;
    settings.AtomicReplace = ini.ReadBool(section, "AtomicReplace", defaults.AtomicReplace);
    settings.RefreshDeletes = ini.ReadBool(section, "RefreshDeletes", defaults.RefreshDeletes);
    settings.RefreshColumn = Trim(ini.ReadString(section, "RefreshColumn", ""));
    return settings;
}

} // namespace zandolin
