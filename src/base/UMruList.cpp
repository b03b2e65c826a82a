/*
 * Keeps the list as registry values. Each change reads the whole stored list into TStoredList,
 * edits its letter order and entries in memory, and writes or deletes only the slot values it
 * touches before writing the order value again. Nothing is cached between calls, so every call
 * works on what the store holds at that moment.
 */
#include "base/UMruList.h"

#include "base/URegistry.h"

#include <algorithm>

namespace zandolin {

namespace {

constexpr std::string_view OrderValue = "MRUList";
constexpr int LetterCount = 26; // the letters name the slots, so no list holds more entries

std::string SlotName(char letter) {
    return std::string(1, letter);
}

bool IsSlotLetter(char c) {
    return c >= 'a' && c < 'a' + LetterCount;
}

// The slots of a key as stored: letters in order (unknown or repeated letters and empty entries
// are dropped, so a damaged list still reads) and the entry of each letter.
struct TStoredList {
    std::string Order;
    std::vector<std::string> Entries; // parallel to Order

    static TStoredList Read(const TRegistry& registry) {
        TStoredList list;
        for (char letter : registry.ReadString(OrderValue)) {
            // Letters outside the slot range, repeated letters and letters whose value reads as
            // empty are skipped, so Order holds at most 26 distinct letters and Entries stays as
            // long as Order.
            if (!IsSlotLetter(letter) || list.Order.find(letter) != std::string::npos)
                continue;
            std::string entry = registry.ReadString(SlotName(letter));
            if (entry.empty())
                continue;
            list.Order += letter;
            list.Entries.push_back(std::move(entry));
        }
        return list;
    }

    int IndexOf(std::string_view item) const {
        const auto found = std::find(Entries.begin(), Entries.end(), item);
        return found == Entries.end() ? -1 : static_cast<int>(found - Entries.begin());
    }

    void MoveToFront(int index) {
        // Rotating the range from 0 to index brings that entry to the front and moves the ones
        // before it back by one, so Order "cab" with index 2 becomes "bca".
        std::rotate(Order.begin(), Order.begin() + index, Order.begin() + index + 1);
        std::rotate(Entries.begin(), Entries.begin() + index, Entries.begin() + index + 1);
    }

    // The first letter that no entry uses.
    char FreeLetter() const {
        for (char letter = 'a'; letter < 'a' + LetterCount; ++letter)
            if (Order.find(letter) == std::string::npos)
                return letter;
        // Add first evicts entries until fewer than FMaxItems remain, and FMaxItems is at most 26,
        // so a free letter is always found there.
        return 0;
    }
};

} // namespace

// Clamping keeps the limit within the available letters: 0 becomes 1 and 40 becomes 26.
TMruList::TMruList(std::string key, int maxItems)
    : FKey(std::move(key)), FMaxItems(std::clamp(maxItems, 1, LetterCount)) {}

void TMruList::Add(std::string_view item) {
    if (FKey.empty() || item.empty())
        return;
    TRegistry registry;
    registry.OpenKey(FKey, true);
    TStoredList list = TStoredList::Read(registry);
    const int index = list.IndexOf(item);
    if (index >= 0) {
        list.MoveToFront(index);
    } else {
        // A full list gives up its least recent entries.
        while (static_cast<int>(list.Order.size()) >= FMaxItems) {
            // The evicted entry's value is deleted and its letter becomes free for the new entry.
            // A stored list longer than the limit, for example after the limit was lowered, is
            // also cut back here.
            registry.DeleteValue(SlotName(list.Order.back()));
            list.Order.pop_back();
            list.Entries.pop_back();
        }
        const char letter = list.FreeLetter();
        registry.WriteString(SlotName(letter), item);
        list.Order.insert(list.Order.begin(), letter);
        list.Entries.insert(list.Entries.begin(), std::string(item));
    }
    registry.WriteString(OrderValue, list.Order);
}

bool TMruList::Remove(std::string_view item) {
    TRegistry registry;
    if (FKey.empty() || !registry.OpenKey(FKey, false))
        return false;
    TStoredList list = TStoredList::Read(registry);
    const int index = list.IndexOf(item);
    if (index < 0)
        return false;
    // Only the order is written back after this, so Entries is not updated.
    registry.DeleteValue(SlotName(list.Order[index]));
    list.Order.erase(list.Order.begin() + index);
    registry.WriteString(OrderValue, list.Order);
    return true;
}

std::vector<std::string> TMruList::Items() const {
    return ReadItems(FKey);
}

std::vector<std::string> TMruList::ReadItems(std::string_view key) {
    TRegistry registry;
    if (key.empty() || !registry.OpenKey(key, false))
        return {};
    return TStoredList::Read(registry).Entries;
}

} // namespace zandolin
