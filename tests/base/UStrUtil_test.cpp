/*
 * Table-driven tests pin down the string helpers: splitting, text around separators, counting and
 * cutting by UTF-8 characters, abbreviation, dequoting, case-insensitive comparing and replacing,
 * and parsing integers and booleans with defaults. Each case list pairs an input with its expected
 * output, and the input streamed after each check names the case that failed.
 */
#include "base/UStrUtil.h"
#include "base/UStringList.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(StrUtil, SplitTextTrimsTheWholeTextOnly) {
    struct Case {
        std::string_view text;
        std::vector<std::string> pieces;
    };
    // The whole text is trimmed before splitting but the pieces are not, so "  a , b ,c  " keeps
    // the blanks next to the commas; an empty text still yields one empty piece, and a trailing
    // separator yields an empty last piece.
    const Case cases[] = {
        {"", {""}},
        {"  a , b ,c  ", {"a ", " b ", "c"}},
        {"a,,b,", {"a", "", "b", ""}},
        {"single", {"single"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitText(c.text, ','), c.pieces) << c.text;

    TStringList list{"old"};
    // The list overload replaces what the list held, so "old" is gone.
    SplitText("x;y", ';', list);
    EXPECT_EQ(list.CommaText(), "x,y");
}

TEST(StrUtil, TextBeforeAfterBetween) {
    EXPECT_EQ(TextBefore("schema.table", "."), "schema");
    // Without the separator TextBefore and TextAfter give an empty text rather than the whole
    // input; TextAfter splits at the first separator.
    EXPECT_EQ(TextBefore("no separator", "."), "");
    EXPECT_EQ(TextAfter("a=b=c", "="), "b=c");
    EXPECT_EQ(TextAfter("abc", "="), "");
    EXPECT_EQ(TextBetween("x [name] y", "[", "]"), "name");
    EXPECT_EQ(TextBetween("x [name y", "[", "]"), "");
}

TEST(StrUtil, CharacterCountsAreUtf8Characters) {
    // ä, ö, ü and ß take two bytes each and € takes three, so 8 + 3 + 1 = 12 bytes for 6
    // characters; RightText, DropRight and PadLeft count characters, not bytes.
    const std::string text = "äöüß€x"; // 6 characters, 12 bytes
    EXPECT_EQ(Utf8Length(text), 6u);
    EXPECT_EQ(RightText(text, 2), "€x");
    EXPECT_EQ(DropRight(text, 2), "äöüß");
    // Dropping more characters than the text has gives an empty text.
    EXPECT_EQ(DropRight(text, 10), "");
    EXPECT_EQ(PadLeft("ä", 3, '0'), "00ä");
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    // Six characters exceed the limit of five, so one head character and one tail character remain
    // around the fixed marker.
    EXPECT_EQ(Abbreviate(text, 5, 1, 1), "ä   ......   x");
}

TEST(StrUtil, AbbreviateKeepsHeadAndTail) {
    const std::string text = std::string(40, 'h') + std::string(197, 'm') + std::string(20, 't');
    // 40 + 197 + 20 = 257 bytes, one over the limit of 256.
    ASSERT_EQ(text.size(), 257u);
    const std::string shortened = Abbreviate(text, 256, 40, 20);
    // 40 head bytes, the 12-byte marker and 20 tail bytes give 72.
    EXPECT_EQ(shortened.size(), 72u);
    EXPECT_EQ(shortened, std::string(40, 'h') + "   ......   " + std::string(20, 't'));
    // At exactly 256 bytes the text comes back unchanged, so only a text longer than the limit is
    // shortened.
    EXPECT_EQ(Abbreviate(text.substr(1), 256, 40, 20), text.substr(1));
}

TEST(StrUtil, DequoteCases) {
    struct Case {
        std::string_view text, expected;
    };
    // A quote at either end is removed even when its partner is missing, and doubled quotes inside
    // a quoted text become one; a text whose inner quotes are not doubled comes back unchanged.
    const Case cases[] = {
        {"\"abc\"", "abc"},
        {"\"a\"\"b\"", "a\"b"},
        {"\"abc", "abc"},
        {"abc\"", "abc"},
        {"\"\"", ""},
        {"\"\"\"\"\"\"", ""},
        {"abc", "abc"},
        {"", ""},
        {"\"a\" and \"b\"", "\"a\" and \"b\""},
        {"'x'", "'x'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dequote(c.text, '"'), c.expected) << c.text;
    // Only the given character is stripped, so the closing bracket stays.
    EXPECT_EQ(Dequote("[name]", '['), "name]");
}

TEST(StrUtil, SmallHelpers) {
    // Each CR and each LF becomes its own blank, so CRLF gives two blanks.
    EXPECT_EQ(LineBreaksToBlanks("a\r\nb\nc"), "a  b c");
    EXPECT_EQ(DropTrailingChar("path/", '/'), "path");
    EXPECT_EQ(DropTrailingChar("path", '/'), "path");
    EXPECT_EQ(BytesToHex(std::string_view("\x00\xab\x7f", 3)), "00AB7F");
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_TRUE(SameText("Global", "gLOBAL"));
    EXPECT_FALSE(SameText("Global", "Globa"));
    EXPECT_TRUE(StartsText("select", "SELECT * from t"));
    EXPECT_TRUE(ContainsText("Invalid Column", "COLUMN"));
    EXPECT_EQ(ReplaceAll("a{<br>}b{<br>}", "{<br>}", "\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(ReplaceText("Null NULL x", "null", "-"), "- - x");
    // True is "-1" and false is "0" here, while BoolToIntStr gives "1" and "0".
    EXPECT_EQ(BoolToStr(true) + BoolToStr(false), "-10");
    EXPECT_EQ(BoolToIntStr(true) + BoolToIntStr(false), "10");
}

TEST(StrUtil, IntegerTexts) {
    struct Case {
        std::string_view text;
        std::optional<int32_t> value;
    };
    // A leading blank and a sign are accepted but a trailing blank is not; "$" and "0x" mark hex,
    // so "$1F" is 31; a value outside the 32-bit range gives no value instead of wrapping.
    const Case cases[] = {
        {"42", 42},
        {" -7", -7},
        {"+5", 5},
        {"$1F", 31},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", {}},
        {"", {}},
        {"12a", {}},
        {"1 ", {}},
        {"--1", {}},
        {"1.5", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToIntDef("x", 50), 50);
    EXPECT_EQ(StrToInt64Def("9223372036854775807", 0), INT64_MAX);

    // "0" is false, "-1" and "True" are true, and any other text gives the default.
    EXPECT_FALSE(StrToBoolDef("0", true));
    EXPECT_TRUE(StrToBoolDef("-1", false));
    EXPECT_TRUE(StrToBoolDef("True", false));
    EXPECT_TRUE(StrToBoolDef("maybe", true));
}

} // namespace
} // namespace zandolin
