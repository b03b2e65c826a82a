/*
 * Configures a batch of destination tables. Saving, loading and comparing go through the schema
 * part first and then the batch part. ExistingTables caches the table names of the chosen schema.
 * The constructor fills it, and it is filled again only by Refresh, so IsNewItem answers from that
 * list until Refresh runs after the schema changes. ApplyItem writes the schema, the destination
 * name and the batch load settings onto one table's destination options and has them reread its
 * structure.
 */
#include "session/USchemaContainOptions.h"

#include "base/URttiUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "session/UTableDestOptions.h"

namespace zandolin {

namespace {

// Gives a dictionary only when the factory, its dictionary and a connected connection all exist.
// Otherwise it returns null, and the caller then lists no tables.
TDBDictionary* ConnectedDictionary(TDBObjectFactory* factory) {
    if (factory == nullptr || factory->GetDictionary() == nullptr)
        return nullptr;
    TUniConnection* connection = factory->GetConnection();
    return connection && connection->Connected() ? factory->GetDictionary() : nullptr;
}

} // namespace

TSchemaContainOptions::TSchemaContainOptions(TDBObjectFactory* factory)
    : Factory(factory), SchemaOptions(std::make_unique<TDestSchemaOptions>(factory)),
      BatchOptions(std::make_unique<TDestBatchDBOptions>()) {
    // Lists the tables at once. With no connected target the list stays empty, so every name
    // counts as new.
    Refresh();
}

TSchemaContainOptions::~TSchemaContainOptions() = default;

TDBObjectFactory* TSchemaContainOptions::DefaultFactory() {
    return TDestOptions::SideFactory();
}

void TSchemaContainOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    SchemaOptions->SaveToFile(fileName, section);
    BatchOptions->SaveToFile(fileName, section);
}

void TSchemaContainOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    SchemaOptions->LoadFromFile(fileName, section);
    BatchOptions->LoadFromFile(fileName, section);
}

bool TSchemaContainOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSchemaContainOptions*>(&other);
    return same && SchemaOptions->IsSame(*same->SchemaOptions) && BatchOptions->IsSame(*same->BatchOptions);
}

void TSchemaContainOptions::Refresh() {
    // The list is cleared first, so a target that is not connected leaves no names from an earlier
    // listing.
    ExistingTables.Clear();
    if (TDBDictionary* dictionary = ConnectedDictionary(Factory))
        ExistingTables.AddStrings(*dictionary->GetPickableTables(SchemaOptions->DestSchema));
}

void TSchemaContainOptions::ApplyItem(TDestOptions& destOptions, const TReferableItems& item) {
    auto* tableOptions = TRttiUtil::Cast<TTableDestOptions>(&destOptions);
    tableOptions->SetSchema(SchemaOptions->DestSchema);
    tableOptions->SetTable(MakeDestName(item.Name));
    tableOptions->SetLoadType(BatchOptions->LoadType);
    tableOptions->GetTableOptions().Load = BatchOptions->Load;
    // The field selection is dropped before Refresh, so the table's options start without the
    // previous table's fields.
    tableOptions->ClearDestItems();
    tableOptions->Refresh();
}

bool TSchemaContainOptions::IsNewItem(std::string_view name) const {
    // With an empty list, as while not connected, every name counts as new.
    return ExistingTables.IndexOf(name) < 0;
}

std::string TSchemaContainOptions::GetDescription() const {
    if (!SchemaOptions->DestSchema.empty() || Factory == nullptr || Factory->GetDictionary() == nullptr)
        return SchemaOptions->DestSchema;
    return Factory->GetDictionary()->GetDatabaseName();
}

} // namespace zandolin
