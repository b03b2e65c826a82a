/*
 * Pairs a choice of source items with the inherited per-item source options and keeps those
 * options pointed at one chosen item. Loading restores the choice first, then the options' keys
 * when allowed, then points the options at the choice's first item and refreshes them. The options
 * therefore depend on the choice being loaded before them. SelectItem later points the same
 * options at another index.
 */
#include "session/UNItemSourceSetOptions.h"

#include "base/UTextFile.h"
#include "session/UConvertSessionObjectFactory.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"

namespace zandolin {

namespace {

// A session saved with an explicit column selection holds this key.
bool HasColumnMapping(std::string_view fileName) {
    // The whole file's text is searched, not only the given section, so the key in any section
    // counts.
    std::string text;
    ReadTextFileIfExists(std::string(fileName), text);
    return text.find("MapColumns=") != std::string::npos;
}

} // namespace

TNItemSourceSetOptions::TNItemSourceSetOptions(const TConvertSessionObjectFactory& factory,
                                               std::string_view baseKind, std::string_view setType)
    : TSourceSetOptions(factory, baseKind), SetType(setType),
      Choice(factory.NewSourceSetChoiceOptions(baseKind)) {
    // Set at construction, so it is in place before the first load or refresh.
    SourceOptions->SetType = SetType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    Choice->SaveToFile(fileName, section);
    SourceOptions->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    Choice->LoadFromFile(fileName, section);
    // Only a many-to-one session without a MapColumns key skips the options' keys; they then keep
    // the state they had.
    if (SetType != SetTypeNTo1 || HasColumnMapping(fileName))
        SourceOptions->LoadFromFile(fileName, section);
    // This runs whichever branch was taken, so after loading the options point at the first chosen
    // item.
    SourceOptions->SetItemName(Choice->GetFirstItem());
    SourceOptions->Refresh();
}

// The table of the source options is the item selected last, not a stored value: only their
// column selection is compared.
bool TNItemSourceSetOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TNItemSourceSetOptions*>(&other);
    // The qualified call is not dispatched virtually and always runs the TSourceOptions
    // comparison.
    return same && Choice->IsSame(*same->Choice) &&
           SourceOptions->TSourceOptions::IsSame(*same->SourceOptions);
}

void TNItemSourceSetOptions::Refresh() {
    Choice->Refresh();
}

void TNItemSourceSetOptions::SetSucceeded(const TStringList& names) {
    Choice->SetSucceeded(names);
}

void TNItemSourceSetOptions::SelectItem(int index) {
    Choice->ApplyItem(*SourceOptions, index);
    // Only many-to-many sets call ClearSelectionWhenNotMapped, and they do so before the refresh
    // reads the item's structure.
    if (SetType == SetTypeNToN)
        SourceOptions->ClearSelectionWhenNotMapped();
    SourceOptions->Refresh();
}

int TNItemSourceSetOptions::GetItemCount() const {
    return Choice->GetItemCount();
}

std::string TNItemSourceSetOptions::GetDescription() const {
    return Choice->GetDescription();
}

int TNItemSourceSetOptions::IndexOfItem(std::string_view name) const {
    return Choice->IndexOfItem(name);
}

} // namespace zandolin
