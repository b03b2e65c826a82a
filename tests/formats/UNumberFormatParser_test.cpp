/*
 * Table-driven tests of a number-text parser that classifies a value's notation and rewrites it in
 * one of two forms. "SQL" gives a dot decimal with no grouping; "DB" uses the parser's regional
 * decimal separator. Each case names the text, the regional separator, the expected class and both
 * rewrites. A second test rewrites values under a class fixed by a column's first value. Further
 * tests cover hex text wider than 64 bits and a default separator taken from the environment.
 */
#include "formats/UNumberFormatParser.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

using enum TNumberFormat;

// One row of the table; Sql and Regional are the expected rewrites for "SQL" and "DB" under
// Format.
struct TNumberCase {
    std::string_view Text;
    std::string_view Separator; // regional decimal separator
    TNumberFormat Format;
    std::string_view Sql;
    std::string_view Regional;
};

// How the separator changes the result: "0,123" with "." is nfNormal, so the comma groups digits
// and gives "0123"; with "," it is a decimal and gives "0.123" for SQL. "12-" moves its trailing
// minus to the front. "ff" is not hex under nfNormal and stays as it is. "FFFFFFFFFFFFFFFF" is
// read unsigned and gives 18446744073709551615. Quotes and outer spaces are dropped.
const TNumberCase NumberCases[] = {
    {"1,5", ".", nfNethedland, "1.5", "1.5"},
    {"1,5", ",", nfNethedland, "1.5", "1,5"},
    {"1.234,5", ".", nfNethedland, "1234.5", "1234.5"},
    {"1,000", ".", nfNethedland, "1.000", "1.000"},
    {"0,123", ".", nfNormal, "0123", "0123"},
    {"0,123", ",", nfNethedland, "0.123", "0,123"},
    {"1,000,000", ".", nfNormal, "1000000", "1000000"},
    {"1,000,000", ",", nfNormal, "1000000", "1,000,000"},
    {"12-", ".", nfNethedland, "-12", "-12"},
    // Both separators: the last one is the decimal mark, whatever the region.
    {"1,234.50", ".", nfNormal, "1234.50", "1234.50"},
    {"1,234.50", ",", nfNormal, "1234.50", "1234,50"},
    {"1.234,50", ".", nfNethedland, "1234.50", "1234.50"},
    {"1.234,50", ",", nfNethedland, "1234.50", "1234,50"},
    {"1,234,567.89", ".", nfNormal, "1234567.89", "1234567.89"},
    {"1,234.50-", ".", nfNethedland, "-1234.50", "-1234.50"},
    {"12.5", ",", nfNormal, "12.5", "12,5"},
    {"12.5", "/", nfNormal, "12.5", "12/5"},
    {"Yes", ".", nfBoolean, "1", "1"},
    {"是", ".", nfBoolean, "1", "1"},
    {" true ", ".", nfBoolean, "1", "1"},
    {"no", ".", nfBoolean, "0", "0"},
    {"否", ".", nfBoolean, "0", "0"},
    {"FF", ".", nfHex, "255", "255"},
    {"7FFFFFFFFFFFFFFF", ".", nfHex, "9223372036854775807", "9223372036854775807"},
    {"FFFFFFFFFFFFFFFF", ".", nfHex, "18446744073709551615", "18446744073709551615"},
    {"123", ".", nfNormal, "123", "123"},
    {"ff", ".", nfNormal, "ff", "ff"},
    {"US$12.50", ".", nfDollar, "12.50", "12.50"},
    {"$7.25", ",", nfDollar, "7.25", "7.25"},
    {"NumberLong(42)", ".", nfNumberLong, "42", "42"},
    {" NumberInt(7) ", ".", nfNumberInt, "7", "7"},
    {"'12.5'", ".", nfNormal, "12.5", "12.5"},
    {"\"3\"", ".", nfNormal, "3", "3"},
    {"  8  ", ".", nfNormal, "8", "8"},
};

TEST(TNumberFormatParser, ClassifiesAndRewritesInBothNotations) {
    for (const TNumberCase& c : NumberCases) {
        SCOPED_TRACE(std::string(c.Text) + " with separator " + std::string(c.Separator));
        TNumberFormatParser parser{std::string(c.Separator)};
        // ASSERT ends the whole test at the first misclassified case. Comparing names makes a
        // failure print readable text.
        ASSERT_EQ(NumberFormatName(parser.Classify(c.Text)), NumberFormatName(c.Format));
        EXPECT_EQ(parser.Rewrite(c.Text, c.Format, "SQL"), c.Sql);
        EXPECT_EQ(parser.Rewrite(c.Text, c.Format, "DB"), c.Regional);
    }
}

// A column is classed by its first value; later values of the other notation keep their value.
TEST(TNumberFormatParser, LaterValuesOfAColumnKeepTheirValueUnderTheFirstValuesClass) {
    struct TCase {
        std::string_view Text;
        TNumberFormat ColumnFormat;
        std::string_view Sql;
    };
    // Whatever the column's class, the last of two separators is the decimal mark. Under
    // nfBoolean, any nonzero number such as "-1" gives "1", and "false" gives "0".
    const TCase cases[] = {
        {"1,234.50", nfNethedland, "1234.50"},
        {"1.234,50", nfNormal, "1234.50"},
        {"1", nfBoolean, "1"},
        {"-1", nfBoolean, "1"},
        {"0", nfBoolean, "0"},
        {"false", nfBoolean, "0"},
    };
    TNumberFormatParser parser{"."};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " as " + std::string(NumberFormatName(c.ColumnFormat)));
        EXPECT_EQ(parser.Rewrite(c.Text, c.ColumnFormat, "SQL"), c.Sql);
    }
}

TEST(TNumberFormatParser, HexBeyondSixtyFourBitsIsAConversionError) {
    TNumberFormatParser parser{"."};
    // Leading zeros do not count toward the 64 bits, so 20 digits still give 255.
    // "1FFFFFFFFFFFFFFFF" has 17 significant hex digits and throws EConvertError with this
    // message.
    EXPECT_EQ(parser.Rewrite("000000000000000000FF", nfHex, ""), "255");
    try {
        parser.Rewrite("1FFFFFFFFFFFFFFFF", nfHex, "");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1FFFFFFFFFFFFFFFF' is not a valid integer value");
    }
}

TEST(TNumberFormatParser, ReadsTheRegionalSeparatorOfTheEnvironment) {
    // The default constructor takes the separator that GetRegionalDecimalSeparator returns, which
    // is never empty.
    EXPECT_EQ(TNumberFormatParser().DecimalSeparator(), GetRegionalDecimalSeparator());
    EXPECT_FALSE(GetRegionalDecimalSeparator().empty());
}

} // namespace
} // namespace zandolin
