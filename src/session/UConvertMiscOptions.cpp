#include "session/UConvertMiscOptions.h"

#include "base/UMyIniFile.h"

namespace zandolin {

void TConvertMiscOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", DefaultErrorsToAllow);
    LogFile = ini.ReadString(section, "LogFile", "");
}

bool TConvertMiscOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TConvertMiscOptions*>(&other);
    return same && ErrorsToAllow == same->ErrorsToAllow && LogFile == same->LogFile;
}

} // namespace zandolin
