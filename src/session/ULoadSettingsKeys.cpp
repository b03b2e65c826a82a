/*
 * Writes and reads the [Load] keys of a TLoadSettings in one ini section. Writing deletes every
 * key whose value equals a default-constructed TLoadSettings, or that is blank for RefreshColumn,
 * so a file carries only what differs. Reading falls back to those same defaults, so a written
 * setting reads back the same. Only RefreshOverlap is read strictly: text that is not a whole
 * number of 0 or more raises an exception naming the section and key.
 */
#include "session/ULoadSettingsKeys.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"

#include <fmt/format.h>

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

// A number of seconds, 0 or more; anything else is refused rather than read as the default.
int ReadSeconds(const TMyIniFile& ini, std::string_view section, std::string_view key, int fallback) {
    // Blank or whitespace-only text counts as absent and gives the fallback.
    const std::string text = Trim(ini.ReadString(section, key, ""));
    if (text.empty())
        return fallback;
    // The -1 parse default puts non-numeric text such as "ten" into the same refusal as "-5"; "30"
    // gives 30.
    const int seconds = StrToIntDef(text, -1);
    if (seconds < 0)
        throw Exception(
            fmt::format("[{}] {}={}: a number of seconds is wanted (0 or more).", section, key, text));
    return seconds;
}

} // namespace

void WriteLoadSettings(TMyIniFile& ini, std::string_view section, const TLoadSettings& settings) {
    // Changing a default in TLoadSettings therefore also changes which keys are left out of the
    // file.
    const TLoadSettings defaults;
    WriteUnlessDefault(ini, section, "AtomicReplace", settings.AtomicReplace, defaults.AtomicReplace);
    WriteUnlessDefault(ini, section, "RefreshDeletes", settings.RefreshDeletes, defaults.RefreshDeletes);
    // A blank name deletes the key; other names are stored trimmed, as the read trims them too.
    if (Trim(settings.RefreshColumn).empty())
        ini.DeleteKey(section, "RefreshColumn");
    else
        ini.WriteString(section, "RefreshColumn", Trim(settings.RefreshColumn));
    if (settings.RefreshOverlap == defaults.RefreshOverlap)
        ini.DeleteKey(section, "RefreshOverlap");
    else
        ini.WriteInteger(section, "RefreshOverlap", settings.RefreshOverlap);
}

TLoadSettings ReadLoadSettings(const TMyIniFile& ini, std::string_view section) {
    const TLoadSettings defaults;
    TLoadSettings settings;
    settings.AtomicReplace = ini.ReadBool(section, "AtomicReplace", defaults.AtomicReplace);
    settings.RefreshDeletes = ini.ReadBool(section, "RefreshDeletes", defaults.RefreshDeletes);
    settings.RefreshColumn = Trim(ini.ReadString(section, "RefreshColumn", ""));
    // Unlike the booleans, a malformed overlap throws instead of falling back silently.
    settings.RefreshOverlap = ReadSeconds(ini, section, "RefreshOverlap", defaults.RefreshOverlap);
    return settings;
}

} // namespace zandolin
