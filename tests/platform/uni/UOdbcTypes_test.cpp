#include "platform/uni/UOdbcTypes.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// UTF-16LE bytes of the given code units.
std::string Units(std::initializer_list<unsigned> units) {
    std::string bytes;
    for (unsigned unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST(OdbcTypes, Utf16BecomesUtf8AndBrokenSurrogatesTheReplacementCharacter) {
    const struct {
        std::string Utf16;
        std::string Utf8;
    } cases[] = {
        {Units({}), ""},
        {Units({'a', 0xFC, 0x20AC}), "aü€"},
        {Units({0xD83D, 0xDE00, 'x'}), "😀x"},
        {Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"}, // U+10FFFF, the last code point
        {Units({'a', 0xD83D}), "a\xEF\xBF\xBD"},       // a high surrogate at the end
        {Units({0xDE00, 'b'}), "\xEF\xBF\xBD"
                               "b"}, // a low surrogate alone
        {Units({0xD83D, 'c'}), "\xEF\xBF\xBD"
                               "c"}, // a high surrogate before a plain unit
    };
    std::string buffer;
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.Utf16.data(), c.Utf16.size(), buffer), c.Utf8) << c.Utf8;
    // The buffer is reused: a shorter value after a longer one is not followed by the rest.
    std::string wide = Units({'l', 'o', 'n', 'g'}), narrow = Units({'a'});
    Utf16ToUtf8(wide.data(), wide.size(), buffer);
    EXPECT_EQ(Utf16ToUtf8(narrow.data(), narrow.size(), buffer), "a");
}

} // namespace
} // namespace zandolin
