/*
 * Saving, loading and comparing are passed on to two owned parts, the schema options first and
 * then the items options, and both use the same file and section. The selected items of the items
 * options are the list of tables that every item method reads. ApplyItem copies the chosen schema
 * and one selected name onto table source options. The description falls back to the source
 * database's name when the schema is empty.
 */
#include "session/USchemaChoiceOptions.h"

#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "session/UTableSourceOptions.h"

namespace zandolin {

TSchemaChoiceOptions::TSchemaChoiceOptions(TDBObjectFactory* factory)
    : Factory(factory), SchemaOptions(std::make_unique<TSourceSchemaOptions>(factory)),
      ItemsOptions(std::make_unique<TSourceItemsOptions>()) {}

TSchemaChoiceOptions::~TSchemaChoiceOptions() = default;

TDBObjectFactory* TSchemaChoiceOptions::DefaultFactory() {
    return TSourceOptions::SideFactory();
}

void TSchemaChoiceOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    SchemaOptions->SaveToFile(fileName, section);
    ItemsOptions->SaveToFile(fileName, section);
}

void TSchemaChoiceOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    SchemaOptions->LoadFromFile(fileName, section);
    ItemsOptions->LoadFromFile(fileName, section);
}

bool TSchemaChoiceOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSchemaChoiceOptions*>(&other);
    // False when the other model is of another class; otherwise both the schema part and the items
    // part must match.
    return same && SchemaOptions->IsSame(*same->SchemaOptions) && ItemsOptions->IsSame(*same->ItemsOptions);
}

std::string TSchemaChoiceOptions::GetFirstItem() const {
    // An empty string when nothing is selected, so no index is read from an empty list.
    return GetItems().IsEmpty() ? std::string() : GetItems()[0];
}

void TSchemaChoiceOptions::ApplyItem(TSourceOptions& sourceOptions, int index) {
    // `index` must lie between 0 and GetItemCount() - 1, because it is used below without a range
    // check.
    auto* tableOptions = TRttiUtil::Cast<TTableSourceOptions>(&sourceOptions);
    tableOptions->SetSchema(SchemaOptions->SourceSchema);
    tableOptions->SetItemName(GetItems()[index]);
}

int TSchemaChoiceOptions::IndexOfItem(std::string_view name) const {
    // Returns the first matching position, e.g. 1 for a name matching the second of three items,
    // and -1 when no item matches.
    for (int i = 0; i < GetItems().Count(); ++i)
        if (SameText(GetItems()[i], name))
            return i;
    return -1;
}

std::string TSchemaChoiceOptions::GetDescription() const {
    // A chosen schema is returned as it is. An empty schema is also returned, as an empty string,
    // when there is no factory or dictionary to name the database.
    if (!SchemaOptions->SourceSchema.empty() || Factory == nullptr || Factory->GetDictionary() == nullptr)
        return SchemaOptions->SourceSchema;
    return Factory->GetDictionary()->GetDatabaseName();
}

} // namespace zandolin
