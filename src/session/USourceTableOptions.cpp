/*
 * Saves the source table name and reads it back, taking the older "Table" key when "SourceTable"
 * is empty. Only the table name takes part in the comparison.
 */
#include "session/USourceTableOptions.h"

#include "base/UMyIniFile.h"

namespace zandolin {

void TSourceTableOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    // Only the table name is written, because SourceSchema and ShowViews are not saved by this
    // model.
    TMyIniFile(std::string(fileName)).WriteString(section, "SourceTable", SourceTable);
}

void TSourceTableOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    SourceTable = ini.ReadString(section, "SourceTable", "");
    if (SourceTable.empty())
        SourceTable = ini.ReadString(section, "Table", "");
}

bool TSourceTableOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSourceTableOptions*>(&other);
    return same && SourceTable == same->SourceTable;
}

} // namespace zandolin
