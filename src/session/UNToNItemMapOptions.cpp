/*
 * Maps a batch of source tables to destination tables one pair at a time, through one list of
 * pairs that both column models read via the pointer given at construction. Only included pairs
 * count: public indexes are positions among included pairs, and GetOriginIndex turns them into
 * list positions. Selecting a pair looks up its source in the source set and points the source
 * options at it. It then prepares or creates the destination table and applies it to the
 * destination set. The source and destination sets must be set before SelectItem.
 */
#include "session/UNToNItemMapOptions.h"

#include "base/ULog.h"
#include "base/URttiUtil.h"
#include "base/UStrUtil.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USourceSetChoiceOptions.h"

#include <algorithm>

namespace zandolin {

TNToNItemMapOptions::TNToNItemMapOptions(const TConvertSessionObjectFactory& factory,
                                         const TConvertTypeOptions& typeOptions)
    : SourceColumns(factory.NewItemMapSourceColumnOptions(typeOptions.SourceType)),
      DestColumns(factory.NewItemMapDestColumnOptions(typeOptions.DestType)) {
    // Items is declared before the column models, so it is destroyed after them and their pointer
    // to it stays valid for their whole lifetime.
    SourceColumns->SetItems(&Items);
    DestColumns->SetItems(&Items);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    SourceColumns->SaveToFile(fileName, section);
    DestColumns->SaveToFile(fileName, section);
}

void TNToNItemMapOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    SourceColumns->LoadFromFile(fileName, section);
    DestColumns->LoadFromFile(fileName, section);
}

bool TNToNItemMapOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TNToNItemMapOptions*>(&other);
    // Items are compared with their own operator==; SourceColumns takes no part in the comparison.
    return same && Items == same->Items && DestColumns->IsSame(*same->DestColumns);
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* set) {
    // The base and each column model keep separate pointers, so all of them must be given the set;
    // DestColumns needs the source set as well as the destination set.
    TItemMapOptions::SetSourceSet(set);
    SourceColumns->SetSourceSet(set);
    DestColumns->SetSourceSet(set);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* set) {
    TItemMapOptions::SetDestSet(set);
    DestColumns->SetDestSet(set);
}

std::string TNToNItemMapOptions::GetItemName(int index) const {
    // An index out of range gives an empty name instead of raising, unlike GetOriginIndex.
    return index >= 0 && index < GetItemCount() ? Items[GetOriginIndex(index)].SourceName : std::string();
}

int TNToNItemMapOptions::GetItemCount() const {
    return static_cast<int>(
        std::count_if(Items.begin(), Items.end(), [](const TItemMapItem& item) { return item.Include; }));
}

int TNToNItemMapOptions::GetOriginIndex(int n) const {
    int included = 0;
    // With Include flags [true, false, true], n = 1 skips position 1 and returns 2; n = 2 or any
    // negative n reaches the throw.
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Include && included++ == n)
            return static_cast<int>(i);
    throw Exception("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(n) + ")");
}

void TNToNItemMapOptions::SelectItem(int index) {
    const int origin = GetOriginIndex(index);
    const std::string sourceName = Items[origin].SourceName;
    auto* sourceSet = TRttiUtil::Cast<TNItemSourceSetOptions>(SourceSet);
    // The pair stores a source name, not an index, so it is looked up in the set's current choice;
    // a name missing from it gives a negative index.
    const int sourceIndex = sourceSet->IndexOfItem(sourceName);
    if (sourceIndex < 0)
        throw Exception("The table \"" + sourceName + "\" of TableMaps is not one of the SelectedItems: " +
                        sourceSet->GetChoice().GetItems().DelimitedText());
    sourceSet->SelectItem(sourceIndex);
    // Cleared for each pair so that an error from an earlier pair is not reported for this one.
    CreationError.clear();
    // DestColumns gives the destination name stored at this list position.
    const std::string destName = PrepareDestName(sourceName, DestColumns->GetDestName(origin));
    // Going on would only say "no such table" and hide why it could not be created.
    if (!CreationError.empty())
        throw Exception(CreationError);
    // Applied only once the name is final, so the destination set sees the name a created table
    // got.
    DestSet->ApplyItem({destName});
    DestColumns->AfterSelect(sourceName);
}

// A failed creation leaves the name as it was: the destination then fails to read its structure and
// the pair is reported as failed, with the creation's error.
std::string TNToNItemMapOptions::PrepareDestName(const std::string& sourceName, std::string destName) {
    // A pair without a destination name is read as one named after its source.
    if (Trim(destName).empty() || SameText(destName, ToBeCreated))
        destName = TRttiUtil::Cast<TNItemSourceSetOptions>(SourceSet)->GetChoice().MakeDestName(sourceName);
    // PrepareDestItem returns the name to use. On failure, the error is logged and kept in
    // CreationError, which SelectItem then raises.
    try {
        return DestColumns->PrepareDestItem(destName);
    } catch (const std::exception& e) {
        TLog::GetLogger().Error(e.what());
        CreationError = e.what();
        return destName;
    }
}

void TNToNItemMapOptions::AfterConvertOne(int index) {
    (void)index;
    // Runs after each pair converts, so any indexes DestColumns builds come after that pair's
    // rows.
    DestColumns->CreateIndexes();
}

} // namespace zandolin
