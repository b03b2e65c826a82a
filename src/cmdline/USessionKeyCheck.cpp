/*
 * Sorts the keys of one session-file section that match no known name into near misses, to be
 * refused as typing mistakes, and other unknown keys, only to be reported.
 */
#include "cmdline/USessionKeyCheck.h"

#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "cmdline/UCmdLineParams.h"

#include <algorithm>
#include <fmt/format.h>

namespace zandolin {

namespace {

bool IsKnownKey(std::string_view name, const std::vector<std::string_view>& known) {
    return std::any_of(known.begin(), known.end(),
                       [name](std::string_view key) { return SameText(name, key); });
}

} // namespace

bool IsNearMiss(std::string_view name, std::string_view known) {
    // The allowed distance grows with the known name. LoadType (8 letters) allows 2, so LoadTyp,
    // at distance 1, is a near miss. Any known name under 8 letters allows 1.
    return EditDistance(name, known) <= std::max<size_t>(1, known.size() / 4);
}

TSessionKeyFindings CheckSessionKeys(const std::string& fileName, std::string_view section,
                                     const std::vector<std::string_view>& known) {
    std::vector<std::string> keys;
    TMyIniFile(fileName).ReadSection(section, keys);
    TSessionKeyFindings findings;
    for (const std::string& key : keys) {
        // Comment lines ("# nightly", "; note") are no keys, whatever they hold.
        if (IsKnownKey(key, known) || key.starts_with('#') || key.starts_with(';'))
            continue;
        // Each unknown key lands in exactly one list, judged against the closest known name alone.
        const std::string_view closest = ClosestName(key, known);
        if (IsNearMiss(key, closest))
            findings.Misspelt.push_back(fmt::format("Unknown key \"{}\" in [{}] of {}: did you mean \"{}\"?",
                                                    key, section, fileName, closest));
        else
            findings.Unknown.push_back(
                fmt::format("Unknown key \"{}\" in [{}] of {}: it is ignored.", key, section, fileName));
    }
    return findings;
}

} // namespace zandolin
