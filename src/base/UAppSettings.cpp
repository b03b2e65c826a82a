/*
 * Keeps the launch-dialog flag in a function-local static and mirrors it in the per-user registry
 * store under the program's key. Each read or write opens a fresh TRegistry and creates the key
 * when it is missing. ShowLaunch returns true until Load has run.
 */
#include "base/UAppSettings.h"

#include "base/URegistry.h"
#include "base/UStrUtil.h"

namespace zandolin {

namespace {

// The stored value is the inverse of the flag: true in the store hides the dialog, which is why
// SetShowLaunch writes BoolToStr(!value).
constexpr std::string_view NotShowLaunchValue = "NotShowLaunch";

bool& ShowLaunchFlag() {
    static bool showLaunch = true;
    return showLaunch;
}

} // namespace

std::string RegReadString(std::string_view key, std::string_view name) {
    TRegistry registry;
    registry.OpenKey(key, true);
    // The missing value is written as empty text, so it exists in the store from the first read
    // on.
    if (!registry.ValueExists(name)) {
        registry.WriteString(name, "");
        return {};
    }
    return registry.ReadString(name);
}

void RegWriteString(std::string_view key, std::string_view name, std::string_view value) {
    TRegistry registry;
    registry.OpenKey(key, true);
    registry.WriteString(name, value);
}

void TAppSettings::Load() {
    bool notShow = false;
    try {
        // Only Exception and its subclasses are caught; they leave notShow false, so the dialog is
        // shown.
        notShow = StrToBoolDef(RegReadString(AppRegistryKey, NotShowLaunchValue), false);
    } catch (const Exception&) {
        notShow = false; // an unreadable store shows the dialog
    }
    ShowLaunchFlag() = !notShow;
}

bool TAppSettings::ShowLaunch() {
    return ShowLaunchFlag();
}

void TAppSettings::SetShowLaunch(bool value) {
    // The flag in memory is set before the write, so it keeps the new value for this run even if
    // the write throws.
    ShowLaunchFlag() = value;
    RegWriteString(AppRegistryKey, NotShowLaunchValue, BoolToStr(!value));
}

} // namespace zandolin
