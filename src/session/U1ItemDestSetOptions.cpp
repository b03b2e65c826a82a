/*
 * Destination side of a one-item session: each call forwards to its single DestOptions, so saving,
 * loading, comparing and describing all act on that one object.
 */
#include "session/U1ItemDestSetOptions.h"

#include "session/UDestOptions.h"

namespace zandolin {

T1ItemDestSetOptions::T1ItemDestSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind)
    : TDestSetOptions(factory, kind) {}

void T1ItemDestSetOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    DestOptions->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    DestOptions->LoadFromFile(fileName, section);
    // Refresh runs after the keys are read, so it works from the loaded values.
    DestOptions->Refresh();
}

bool T1ItemDestSetOptions::IsSame(const TDataConvertModel& other) const {
    // A model of another class casts to null, which makes the result false before any options are
    // compared.
    const auto* same = dynamic_cast<const T1ItemDestSetOptions*>(&other);
    return same && DestOptions->IsSame(*same->DestOptions);
}

std::string T1ItemDestSetOptions::GetDescription() const {
    return DestOptions->GetDestDesc();
}

} // namespace zandolin
