#include "cmdline/USessionKeyCheck.h"

#include "app/UException.h"
#include "app/UMyIniFile.h"
#include "app/UStrUtil.h"
#include "cmdline/UCmdLineParams.h"
#include "session/USessionKeys.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zandolin {

namespace {

bool IsKnownKey(std::string_view name) {
    return std::any_of(SessionLoadKeys.begin(), SessionLoadKeys.end(),
                       [name](std::string_view key) { return SameText(name, key); });
}

} // namespace

bool IsNearMiss(std::string_view name, std::string_view known) {
    return EditDistance(name, known) <= std::max<size_t>(1, known.size() / 4);
}

std::vector<std::string> CheckSessionKeys(const std::string& fileName, std::string_view section) {
    std::vector<std::string> keys;
    TMyIniFile(fileName).ReadSection(section, keys);
    const std::vector<std::string_view> known(SessionLoadKeys.begin(), SessionLoadKeys.end());
    std::vector<std::string> misspelt, warnings;
    for (const std::string& key : keys) {
        if (IsKnownKey(key))
            continue;
        const std::string_view closest = ClosestName(key, known);
        if (IsNearMiss(key, closest))
            misspelt.push_back(fmt::format("Unknown key \"{}\" in [{}] of {}: did you mean \"{}\"?", key,
                                           section, fileName, closest));
        else
            warnings.push_back(
                fmt::format("Unknown key \"{}\" in [{}] of {}: it is ignored.", key, section, fileName));
    }
    if (!misspelt.empty())
        throw Exception(fmt::format("{}", fmt::join(misspelt, "\r\n")));
    return warnings;
}

} // namespace zandolin
