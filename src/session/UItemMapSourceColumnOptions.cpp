/*
 * Gives the item map's source column its names from the shared pairs list. The model saves and
 * loads nothing, and IsSame returns true for any model.
 */
#include "session/UItemMapSourceColumnOptions.h"

namespace zandolin {

void TItemMapSourceColumnOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    (void)fileName;
    (void)section;
}

void TItemMapSourceColumnOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    (void)fileName;
    (void)section;
}

bool TItemMapSourceColumnOptions::IsSame(const TDataConvertModel& other) const {
    (void)other;
    return true;
}

TStringList TItemMapSourceColumnOptions::GetSourceNames() const {
    TStringList names;
    // Items must have been set before this call, since it is dereferenced without a check.
    for (const TItemMapItem& item : *Items)
        names.Add(item.SourceName);
    return names;
}

void TItemMapSourceColumnOptions::SetSourceNames(const TStringList& names) {
    // Setting names replaces every pair: each new pair is included and has an empty destination.
    Items->clear();
    for (const std::string& name : names)
        Items->push_back({true, name, ""});
}

} // namespace zandolin
