#include "session/UDestBatchDBOptions.h"

#include "app/UMyIniFile.h"

namespace zandolin {

void TDestBatchDBOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile(std::string(fileName)).WriteString(section, "LoadType", LoadType);
}

void TDestBatchDBOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    LoadType = TMyIniFile(std::string(fileName)).ReadString(section, "LoadType", "");
    if (LoadType == "0")
        LoadType = "Replace";
    else if (LoadType == "1")
        LoadType = "Append";
}

bool TDestBatchDBOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestBatchDBOptions*>(&other);
    return same && LoadType == same->LoadType;
}

} // namespace zandolin
