#pragma once
// The program's values in the per-user registry store, and the helpers other parts use for theirs.

#include <string>
#include <string_view>

namespace zandolin {

// The program's own key in the registry store.
inline constexpr std::string_view AppRegistryKey = "Software\\Pellucor\\Zandolin";

// Opens the key (creating it when missing) and returns the value; a missing value is created with
// an empty text, which is returned.
std::string RegReadString(std::string_view key, std::string_view name);
// Opens the key (creating it when missing) and writes the value.
void RegWriteString(std::string_view key, std::string_view name, std::string_view value);

class TAppSettings {
public:
    // Reads "NotShowLaunch" into ShowLaunch; an absent or unreadable value shows the launch dialog.
    static void Load();
    // Whether the launch dialog is shown at start.
    static bool ShowLaunch();
    // Sets the flag and writes "NotShowLaunch" back ("-1" when the dialog is not to be shown).
    static void SetShowLaunch(bool value);
};

} // namespace zandolin
