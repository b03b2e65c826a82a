#pragma once
// A most-recently-used list of texts (file paths) kept under one key of the registry store, in the
// layout that the shell's own recent lists use: the entries are values named "a", "b", ... and the
// value "MRUList" holds their letters, the most recent first. Adding an entry that is already there
// moves it to the front; when the list is full the least recent entry's slot is reused.

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TMruList {
public:
    static constexpr int DefaultMaxItems = 10;

    // A list without a key stores nothing until SetKey gives it one.
    explicit TMruList(std::string key = {}, int maxItems = DefaultMaxItems);

    const std::string& Key() const { return FKey; }
    void SetKey(std::string_view key) { FKey = key; }
    int MaxItems() const { return FMaxItems; }

    // Puts the text at the front of the list (nothing for an empty text or an empty key).
    void Add(std::string_view item);
    // Takes the text out of the list; false when it was not there.
    bool Remove(std::string_view item);
    // The entries, the most recent first.
    std::vector<std::string> Items() const;

    // The entries stored under a key, without a list object.
    static std::vector<std::string> ReadItems(std::string_view key);

private:
    std::string FKey;
    int FMaxItems;
};

} // namespace zandolin
