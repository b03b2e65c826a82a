/*
 * Writes and reads a session's error limit, log file, source connection count and split column
 * under one section of the session file, and compares two such models field by field. Saving drops
 * the keys that hold their default or empty value, and loading puts those values back when the
 * keys are missing.
 */
#include "session/UConvertMiscOptions.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"

#include <algorithm>

namespace zandolin {

void TConvertMiscOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    ini.WriteString(section, "LogFile", LogFile);
    // A count equal to the default is removed instead of written, so a session left at defaults
    // keeps no SourceConnections key and loading gives the default back.
    if (SourceConnections != DefaultSourceConnections)
        ini.WriteInteger(section, "SourceConnections", SourceConnections);
    else
        ini.DeleteKey(section, "SourceConnections");
    // An empty split column removes the key rather than writing an empty value.
    if (SplitColumn.empty())
        ini.DeleteKey(section, "SplitColumn");
    else
        ini.WriteString(section, "SplitColumn", SplitColumn);
}

void TConvertMiscOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    // Not clamped: a stored 0 or a negative value is kept, and either one means no limit.
    ErrorsToAllow = ini.ReadInteger(section, "ErrorsToAllow", DefaultErrorsToAllow);
    LogFile = ini.ReadString(section, "LogFile", "");
    // Below 1 reads as 1: a batch always reads its tables.
    SourceConnections = std::max(ini.ReadInteger(section, "SourceConnections", DefaultSourceConnections), 1);
    // Spaces are trimmed, so a key holding only spaces loads as an empty split column.
    SplitColumn = Trim(ini.ReadString(section, "SplitColumn", ""));
}

bool TConvertMiscOptions::IsSame(const TDataConvertModel& other) const {
    // A model of any other type never matches.
    const auto* same = dynamic_cast<const TConvertMiscOptions*>(&other);
    return same && ErrorsToAllow == same->ErrorsToAllow && LogFile == same->LogFile &&
           SourceConnections == same->SourceConnections && SplitColumn == same->SplitColumn;
}

} // namespace zandolin
