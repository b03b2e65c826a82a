#include "base/UExactNumber.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace zandolin {

namespace {

// A double keeps this many significant decimal digits of any number, and SQLite shows as many.
constexpr size_t DoubleExactDigits = 15;

// The significant digits of a plain number without its sign: leading zeros and the zeros that end
// a fraction do not count.
size_t SignificantDigits(std::string_view number) {
    size_t count = 0;
    bool started = false;
    for (char c : number) {
        if (c == '.' || c == '-' || c == '+' || (c == '0' && !started))
            continue;
        started = true;
        ++count;
    }
    return count;
}

bool FitsInt64(std::string_view number) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && end == number.data() + number.size();
}

} // namespace

bool IsPlainNumber(std::string_view text) {
    size_t i = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string_view CanonicalPlainNumber(std::string_view number) {
    if (number.starts_with('+'))
        number.remove_prefix(1);
    if (number.find('.') == std::string_view::npos)
        return number;
    while (number.ends_with('0'))
        number.remove_suffix(1);
    if (number.ends_with('.'))
        number.remove_suffix(1);
    return number;
}

TExactNumberClass ExactNumberClass(std::string_view number) {
    if (FitsInt64(number))
        return TExactNumberClass::Integer;
    return SignificantDigits(number) > DoubleExactDigits ? TExactNumberClass::Text : TExactNumberClass::Real;
}

} // namespace zandolin
