/*
 * Source side of a one-item session: each call forwards to its single SourceOptions, so saving,
 * loading, comparing and describing all act on that one object, and the item count is fixed at
 * one.
 */
#include "session/U1ItemSourceSetOptions.h"

#include "session/USourceOptions.h"

namespace zandolin {

T1ItemSourceSetOptions::T1ItemSourceSetOptions(const TConvertSessionObjectFactory& factory,
                                               std::string_view kind)
    : TSourceSetOptions(factory, kind) {}

void T1ItemSourceSetOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    SourceOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    SourceOptions->LoadFromFile(fileName, section);
    // Refresh runs after the keys are read, so it works from the loaded values.
    SourceOptions->Refresh();
}

bool T1ItemSourceSetOptions::IsSame(const TDataConvertModel& other) const {
    // A model of another class casts to null, which makes the result false before any options are
    // compared.
    const auto* same = dynamic_cast<const T1ItemSourceSetOptions*>(&other);
    return same && SourceOptions->IsSame(*same->SourceOptions);
}

std::string T1ItemSourceSetOptions::GetDescription() const {
    return SourceOptions->GetSourceDesc();
}

} // namespace zandolin
