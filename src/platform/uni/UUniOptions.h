#pragma once
// Provider options by name ("UseUnicode" = "True"): a small name=value list whose names compare
// without regard to case, kept in the order they were first set.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandolin {

class TUniOptions {
public:
    // The value of `name`; empty when it is not set.
    std::string Value(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    bool Has(std::string_view name) const;
    void Remove(std::string_view name);
    void Clear() { FItems.clear(); }

    // "True"/"False" (any case), "-1"/"1"/"0"; `fallback` when unset or unreadable.
    bool BoolValue(std::string_view name, bool fallback = false) const;

    const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }

private:
    std::vector<std::pair<std::string, std::string>> FItems;
};

} // namespace zandolin
