/*
 * Keeps the chosen source schema and a view flag, and fills Tables from the factory's dictionary
 * when the model is built or loaded. Saving writes both keys in one file update. Loading falls
 * back to an older schema key and then lists the tables again.
 */
#include "session/USourceSchemaOptions.h"

#include "base/UMyIniFile.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"

namespace zandolin {

TSourceSchemaOptions::TSourceSchemaOptions(TDBObjectFactory* factory) : Factory(factory) {
    // A null factory, or one without a dictionary, leaves SourceSchema empty, and RefreshTables
    // then leaves the list empty.
    if (TDBDictionary* dictionary = Factory ? Factory->GetDictionary() : nullptr)
        SourceSchema =
            dictionary->SelectedSchema.empty() ? dictionary->GetDefaultSchema() : dictionary->SelectedSchema;
    RefreshTables();
}

void TSourceSchemaOptions::RefreshTables() {
    // Cleared first, so a source that is not connected keeps no names from an earlier schema.
    Tables.Clear();
    TDBDictionary* dictionary = Factory ? Factory->GetDictionary() : nullptr;
    if (!dictionary || !dictionary->GetConnection() || !dictionary->GetConnection()->Connected())
        return;
    Tables.AddStrings(*dictionary->GetTables(SourceSchema));
    if (ShowViews)
        Tables.AddStrings(*dictionary->GetViews(SourceSchema));
}

void TSourceSchemaOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile ini{std::string(fileName)};
    TIniUpdate update(ini); // one file replacement for all keys
    ini.WriteString(section, "SourceSchema", SourceSchema);
    ini.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    SourceSchema = ini.ReadString(section, "SourceSchema", "");
    if (SourceSchema.empty())
        SourceSchema = ini.ReadString(section, "Schema", "");
    // Read before RefreshTables so that the views follow the loaded setting.
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    RefreshTables();
}

bool TSourceSchemaOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSourceSchemaOptions*>(&other);
    return same && SourceSchema == same->SourceSchema && ShowViews == same->ShowViews;
}

} // namespace zandolin
