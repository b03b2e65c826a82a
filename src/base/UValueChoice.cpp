/*
 * Matches a key's value against its allowed words, ignoring case and surrounding blanks, and turns
 * any other value into an EValueChoiceError that names the key, the value and what it takes.
 */
#include "base/UValueChoice.h"

#include "base/UStrUtil.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace zandolin {

std::string ChooseValue(std::string_view key, std::string_view value,
                        std::initializer_list<std::string_view> choices, std::string_view takes) {
    const std::string trimmed = Trim(value);
    // A match returns the choice's own spelling, not the user's, so " append " can come back as
    // "Append".
    for (std::string_view choice : choices)
        if (SameText(trimmed, choice))
            return std::string(choice);
    // RefuseValue never returns, so no value is needed after it; the message quotes the value
    // untrimmed, as it was given.
    RefuseValue(key, value, takes.empty() ? fmt::format("{}", fmt::join(choices, ", ")) : takes);
}

void RefuseValue(std::string_view key, std::string_view value, std::string_view takes) {
    throw EValueChoiceError(fmt::format("Invalid value \"{}\" of {}: it takes {}", value, key, takes));
}

} // namespace zandolin
