/*
 * Hands a batch destination's saving, loading, comparison, refresh and description to one
 * container model that the factory makes for the base kind. It applies each batch item through
 * that container onto the inherited per-item destination options.
 */
#include "session/UNItemDestSetOptions.h"

#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"

namespace zandolin {

TNItemDestSetOptions::TNItemDestSetOptions(const TConvertSessionObjectFactory& factory,
                                           std::string_view baseKind)
    : TDestSetOptions(factory, baseKind), Container(factory.NewDestSetContainOptions(baseKind)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    Container->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    Container->LoadFromFile(fileName, section);
}

// Equal only when other is also a TNItemDestSetOptions and the containers compare equal; the
// per-item destination options are not compared.
bool TNItemDestSetOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TNItemDestSetOptions*>(&other);
    return same && Container->IsSame(*same->Container);
}

void TNItemDestSetOptions::Refresh() {
    Container->Refresh();
}

void TNItemDestSetOptions::ApplyItem(const TReferableItems& item) {
    // DestOptions is the inherited per-item model, which the container fills for this item.
    Container->ApplyItem(*DestOptions, item);
}

std::string TNItemDestSetOptions::GetDescription() const {
    return Container->GetDescription();
}

} // namespace zandolin
