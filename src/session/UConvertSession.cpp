/*
 * Builds a conversion session from its type options. The factory makes the source set, destination
 * set and item map for the kind, and the map is linked to both sets. These then join the rows and
 * misc models in one owning list, whose order drives loading, saving and comparing. Load reads
 * every model from the session's section and then puts back the kind the models were built for
 * when the file's type keys disagree. Before each pair the executor calls ConfigOne, which selects
 * the item and points the shared convert item at the current options; AfterConvertOne passes the
 * index back to the map.
 */
#include "session/UConvertSession.h"

#include "base/UFileUtil.h"
#include "base/ULog.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "engine/UConvertItem.h"
#include "engine/USourcePrefetcher.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USchemaChoiceOptions.h"
#include "session/USchemaContainOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UTableDestOptions.h"

#include <filesystem>

namespace zandolin {

namespace {

// Adds the model to the owning list and returns it typed.
template <class TModel>
TModel* Own(std::vector<std::unique_ptr<TDataConvertModel>>& models, std::unique_ptr<TModel> model) {
    // The pointer is taken before the move. It stays valid while the vector holds the object,
    // because growing the vector moves the unique_ptrs, not the models.
    TModel* typed = model.get();
    models.push_back(std::move(model));
    return typed;
}

} // namespace

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                                 const TConvertSessionObjectFactory& factory)
    : Factory(factory) {
    auto sourceSet = factory.NewSourceSetOptions(*typeOptions);
    auto destSet = factory.NewDestSetOptions(*typeOptions);
    auto itemMap = factory.NewItemMapOptions(*typeOptions);
    // The sets are linked while still held locally; moving their unique_ptrs into Models below
    // does not move the objects, so the map's pointers stay valid.
    itemMap->SetSourceSet(sourceSet.get());
    itemMap->SetDestSet(destSet.get());
    // This order is the order of the keys in the file and of loading.
    TypeOptions = Own(Models, std::move(typeOptions));
    SourceSetOptions = Own(Models, std::move(sourceSet));
    DestSetOptions = Own(Models, std::move(destSet));
    ItemMapOptions = Own(Models, std::move(itemMap));
    RowsSelectOptions = Own(Models, std::make_unique<TConvertRowsSelectOptions>());
    MiscOptions = Own(Models, std::make_unique<TConvertMiscOptions>());
    // The convert item is not in Models, so it is never loaded, saved or compared.
    Item = std::make_unique<TConvertItem>();
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::Load(std::string_view fileName) {
    const TIniReadScope readOnce{std::string(fileName)};
    TTaskSession::Load(fileName);
    const std::string section = UsedSectionName();
    // The kind as built is captured before loading, because loading the type options overwrites
    // these three fields.
    const std::string builtKind = TypeOptions->ConvertType, builtSource = TypeOptions->SourceType,
                      builtDest = TypeOptions->DestType;
    for (const auto& model : Models) {
        // Each model is loaded and refreshed before the next one, in Models order.
        model->LoadFromFile(FileName, section);
        model->Refresh();
    }
    // A file whose type keys are missing or name another kind (a header the kind detection missed,
    // say) was taken for the kind the models were made for; the type options must go on naming that
    // kind, or the session could not be copied or compared with its file.
    const bool typesNameBuiltKind =
        TypeOptions->KindOfTypes() == builtSource + "To" + builtDest &&
        (TypeOptions->ConvertType.empty() || TypeOptions->ConvertType == builtKind);
    if (!typesNameBuiltKind) {
        TypeOptions->ConvertType = builtKind;
        TypeOptions->SourceType = builtSource;
        TypeOptions->DestType = builtDest;
    }
    // Fallbacks while ConvertType is still empty: first the kind formed from the source and
    // destination types, then the kind registered for the file's extension.
    if (TypeOptions->ConvertType.empty())
        TypeOptions->ConvertType = TypeOptions->KindOfTypes();
    if (TypeOptions->ConvertType.empty())
        TypeOptions->ConvertType = Factory.GetKindByExt(ExtractFileExt(FileName));
}

bool TConvertSession::IsSame(const TTaskSession& other) const {
    const auto* same = dynamic_cast<const TConvertSession*>(&other);
    // A session of another class, or one with a different number of models, never matches.
    // Otherwise the models are compared pairwise by position.
    if (same == nullptr || Models.size() != same->Models.size())
        return false;
    for (size_t i = 0; i < Models.size(); ++i)
        if (!Models[i]->IsSame(*same->Models[i]))
            return false;
    return true;
}

// Every model writes to the same section, in Models order.
void TConvertSession::SaveModels(std::string_view fileName) {
    const std::string section = UsedSectionName();
    for (const auto& model : Models)
        model->SaveToFile(fileName, section);
}

bool TConvertSession::IsBlank() const {
    // A session tied to a file is never blank, even when it has no items.
    return FileName.empty() && (DestSetOptions->GetDescription().empty() || GetItemCount() == 0);
}

std::unique_ptr<TTaskSession> TConvertSession::NewEmptyCopy() const {
    auto typeOptions = std::make_unique<TConvertTypeOptions>();
    typeOptions->ConvertType = TypeOptions->ConvertType;
    typeOptions->SourceType = TypeOptions->SourceType;
    typeOptions->DestType = TypeOptions->DestType;
    typeOptions->SourceStoreType = TypeOptions->SourceStoreType;
    // When either type is missing, both are taken from ConvertType around "To". This lets a kind
    // known only by ConvertType still give a session of the same shape.
    if (typeOptions->SourceType.empty() || typeOptions->DestType.empty()) {
        typeOptions->SourceType = TextBefore(typeOptions->ConvertType, "To");
        typeOptions->DestType = TextAfter(typeOptions->ConvertType, "To");
    }
    // The factory builds fresh models from this type copy, so no values carry over. It also
    // applies the kind's file setting.
    return Factory.NewSession(*typeOptions);
}

std::string TConvertSession::GetDescription() const {
    return "From : " + SourceSetOptions->GetDescription() + "\r\n" +
           "To : " + DestSetOptions->GetDescription();
}

int TConvertSession::GetItemCount() const {
    return ItemMapOptions->GetItemCount();
}

void TConvertSession::ConfigOne(int index) {
    // The item is selected before the source and destination options below are read.
    ItemMapOptions->SelectItem(index);
    TLogger& log = TLog::GetLogger();
    // Model descriptions are built only when debug logging is enabled.
    if (log.IsEnabled(llDebug))
        for (const auto& model : Models)
            log.Debug(model->GetDesc());
    Item->IsMultiItem = GetItemCount() > 1;
    Item->ConvertTypeOptions = TypeOptions;
    Item->SourceOptions = &SourceSetOptions->GetSourceOptions();
    Item->DestOptions = &DestSetOptions->GetDestOptions();
    Item->RowsSelectOptions = RowsSelectOptions;
    Item->MiscOptions = MiscOptions;
    // An unsaved session gets an empty path. Otherwise the path is made absolute and normalised,
    // so "./a/../s.ini" becomes the working directory's "s.ini".
    Item->SessionFile =
        FileName.empty() ? "" : std::filesystem::absolute(FileName).lexically_normal().string();
}

void TConvertSession::AfterConvertOne(int index) {
    ItemMapOptions->AfterConvertOne(index);
}

// A batch's tables share the batch's load type.
std::string TConvertSession::GetLoadType() const {
    // A batch is a multi-item destination whose container is schema options; its load type comes
    // from the batch options. Otherwise a table destination gives its own load type, and any other
    // destination gives an empty string.
    const auto* set = dynamic_cast<const TNItemDestSetOptions*>(DestSetOptions);
    if (const auto* schema = set ? dynamic_cast<const TSchemaContainOptions*>(&set->GetContainer()) : nullptr)
        return schema->GetBatchOptions().LoadType;
    const auto* table = dynamic_cast<const TTableDestOptions*>(&DestSetOptions->GetDestOptions());
    return table ? table->GetLoadType() : std::string();
}

// A batch's item names its source table in the map (tables into tables) or is the table of its
// position in the choice (similar tables into one). A refresh reads only what changed, with statements
// of its own: its tables are not read ahead.
std::vector<TSourceTable> TConvertSession::GetSourceTables() const {
    // Only a multi-item source set whose choice is a schema choice yields tables.
    const auto* set = dynamic_cast<const TNItemSourceSetOptions*>(SourceSetOptions);
    const auto* choice = set ? dynamic_cast<const TSchemaChoiceOptions*>(&set->GetChoice()) : nullptr;
    if (!choice || GetLoadType() == "Refresh")
        return {};
    const std::string& schema = choice->GetSchemaOptions().SourceSchema;
    std::vector<TSourceTable> tables;
    for (int i = 0; i < GetItemCount(); ++i) {
        const std::string name = ItemMapOptions->GetItemName(i);
        // An unnamed item takes the table at its own position, and a named one is looked up in the
        // set. Any index outside the choice's items counts as unknown.
        const int index = name.empty() ? i : set->IndexOfItem(name);
        const bool known = index >= 0 && index < choice->GetItemCount();
        // An unknown item still gets an entry with an empty table name, so position i in the list
        // stays item i.
        tables.push_back({schema, known ? choice->GetItems()[index] : std::string()});
    }
    return tables;
}

} // namespace zandolin
