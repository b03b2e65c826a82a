/*
 * Keeps named options in a vector of pairs, searched front to back with a case-insensitive
 * compare. Setting a name that is already there, in any case, changes its value in place and keeps
 * its first spelling and position.
 */
#include "platform/uni/UUniOptions.h"

#include "platform/uni/USqlText.h"

namespace zandolin {

namespace {

// The iterator's constness follows `items`, so the const lookups and the changing ones share this
// search; it returns end() when the name is absent.
template <typename Items> auto FindItem(Items& items, std::string_view name) {
    for (auto it = items.begin(); it != items.end(); ++it)
        if (SameText(it->first, name))
            return it;
    return items.end();
}

} // namespace

std::string TUniOptions::Value(std::string_view name) const {
    auto it = FindItem(FItems, name);
    return it == FItems.end() ? std::string() : it->second;
}

void TUniOptions::SetValue(std::string_view name, std::string_view value) {
    auto it = FindItem(FItems, name);
    if (it == FItems.end())
        FItems.emplace_back(std::string(name), std::string(value));
    else
        it->second = value;
}

bool TUniOptions::Has(std::string_view name) const {
    return FindItem(FItems, name) != FItems.end();
}

void TUniOptions::Remove(std::string_view name) {
    auto it = FindItem(FItems, name);
    if (it != FItems.end())
        FItems.erase(it);
}

bool TUniOptions::BoolValue(std::string_view name, bool fallback) const {
    std::string value = Value(name);
    std::string_view text = TrimView(value);
    // Spaces around the value are trimmed first: " TRUE " reads true, while "yes" or "2" gives the
    // fallback.
    if (SameText(text, "true") || text == "-1" || text == "1")
        return true;
    if (SameText(text, "false") || text == "0")
        return false;
    return fallback;
}

} // namespace zandolin
