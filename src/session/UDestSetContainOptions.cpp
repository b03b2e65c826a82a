#include "session/UDestSetContainOptions.h"

#include <algorithm>

namespace zandolin {

std::string TDestSetContainOptions::MakeDestName(std::string_view name) const {
    std::string result(name);
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\\' || c == '/'; }, '_');
    return result;
}

} // namespace zandolin
