#include "session/UDestBatchDBOptions.h"

#include "app/UMyIniFile.h"
#include "app/UStrUtil.h"
#include "app/UValueChoice.h"

namespace zandolin {

void TDestBatchDBOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile(std::string(fileName)).WriteString(section, "LoadType", LoadType);
}

void TDestBatchDBOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    const std::string value = Trim(TMyIniFile(std::string(fileName)).ReadString(section, "LoadType", ""));
    if (value.empty() || value == "0" || value == "1")
        LoadType = value.empty() ? "" : value == "0" ? "Replace" : "Append";
    else
        LoadType = ChooseValue("LoadType", value, {"Replace", "Append", "Struct Only"},
                               "Replace, Append, Struct Only (or 0 for Replace, 1 for Append)");
}

bool TDestBatchDBOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestBatchDBOptions*>(&other);
    return same && LoadType == same->LoadType;
}

} // namespace zandolin
