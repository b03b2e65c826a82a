#pragma once
// The [Load] keys of how tables are replaced and refreshed, shared by table and batch sessions:
// "AtomicReplace" (written only when off), "RefreshColumn", "RefreshOverlap" (written only when not
// the default) and "RefreshDeletes" (written only when off).

#include "engine/ULoadSettings.h"

#include <string_view>

namespace zandolin {

class TMyIniFile;

void WriteLoadSettings(TMyIniFile& ini, std::string_view section, const TLoadSettings& settings);
TLoadSettings ReadLoadSettings(const TMyIniFile& ini, std::string_view section);

} // namespace zandolin
