/*
 * Keeps the destination schema of a conversion. It starts from the destination dictionary's
 * default schema, is stored under one INI key per section, and matches only another model of this
 * type with the same schema.
 */
#include "session/UDestSchemaOptions.h"

#include "base/UMyIniFile.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"

namespace zandolin {

TDestSchemaOptions::TDestSchemaOptions(TDBObjectFactory* factory) {
    // With no factory, or with a factory that gives no dictionary, DestSchema stays empty.
    if (TDBDictionary* dictionary = factory ? factory->GetDictionary() : nullptr)
        DestSchema = dictionary->GetDefaultSchema();
}

void TDestSchemaOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TMyIniFile(std::string(fileName)).WriteString(section, "DestSchema", DestSchema);
}

void TDestSchemaOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    DestSchema = ini.ReadString(section, "DestSchema", "");
    if (DestSchema.empty())
        DestSchema = ini.ReadString(section, "Schema", "");
}

bool TDestSchemaOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestSchemaOptions*>(&other);
    return same && DestSchema == same->DestSchema;
}

} // namespace zandolin
