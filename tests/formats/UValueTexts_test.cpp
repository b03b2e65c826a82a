/*
 * Tests the text formatters for dates, times, time stamps with their fraction and UTC offset,
 * elapsed and remaining times, and file-name templates. It also tests the checks that recognise
 * null texts, not-applicable texts and sized character column types.
 */
#include "formats/UValueTexts.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(ValueTexts, TimeStampsKeepTheirExactFraction) {
    const TTimeStampParts noon{2024, 2, 29, 12, 0, 5, 0};
    // The year is padded to four digits, month and day to two: 987 gives "0987".
    EXPECT_EQ(FormatDateText(987, 3, 7), "0987-03-07");
    // Parts beyond their width (a text that is no real date) are written whole, never cut.
    EXPECT_EQ(FormatDateText(12345, 13, 100), "12345-13-100");
    // The sign counts toward the year's four places, so -5 gives "-005".
    EXPECT_EQ(FormatDateText(-5, 1, 1), "-005-01-01");
    EXPECT_EQ(FormatTimeText(9, 5, 3), "09:05:03");
    EXPECT_EQ(FormatDateTimeText(noon), "2024-02-29 12:00:05");
    // Trailing zeros of the nanoseconds are dropped, but at least one digit stays: 0 gives ".0",
    // 5000000 gives ".005", 123456700 gives ".1234567" and 1 keeps all nine places.
    const struct {
        uint32_t Nanoseconds;
        std::string_view Text;
    } fractions[] = {
        {0, ".0"}, {5000000, ".005"}, {123000000, ".123"}, {123456700, ".1234567"}, {1, ".000000001"}};
    for (const auto& f : fractions) {
        TTimeStampParts value = noon;
        value.Fraction = f.Nanoseconds;
        EXPECT_EQ(FormatTimeStampText(value), "2024-02-29 12:00:05" + std::string(f.Text));
    }
}

TEST(ValueTexts, OffsetsCarryTheirSign) {
    const TTimeStampParts value{2024, 2, 29, 13, 14, 15, 123456700};
    // Hours and minutes carry their own sign, so zero hours with -30 minutes still give "-00:30",
    // and a zero offset is "+00:00".
    EXPECT_EQ(FormatTimeStampOffsetText(value, -5, -30), "2024-02-29 13:14:15.1234567 -05:30");
    EXPECT_EQ(FormatTimeStampOffsetText(value, 0, -30), "2024-02-29 13:14:15.1234567 -00:30");
    EXPECT_EQ(FormatTimeStampOffsetText(value, 5, 45), "2024-02-29 13:14:15.1234567 +05:45");
    EXPECT_EQ(FormatTimeStampOffsetText(value, 0, 0), "2024-02-29 13:14:15.1234567 +00:00");
}

TEST(ValueTexts, ElapsedAndRemainingTimes) {
    // 3723000 ms is 1 h 2 min 3 s. Milliseconds round to the nearest second, so 59500 gives
    // "00:01:00" and 1499 gives "00:00:01". Hours are not capped at 24.
    EXPECT_EQ(FormatElapsedTime(3723000), "01:02:03");
    EXPECT_EQ(FormatElapsedTime(59500), "00:01:00");
    EXPECT_EQ(FormatElapsedTime(1499), "00:00:01");
    EXPECT_EQ(FormatElapsedTime(0), "00:00:00");
    EXPECT_EQ(FormatElapsedTime(100LL * 3600000), "100:00:00");
    // The numbers fit 1000 × (100 − 25) / 25 = 3000; a zero in the second or third argument gives
    // 0 instead of a division.
    EXPECT_EQ(RemainingTimeMs(1000, 100, 25), 3000);
    EXPECT_EQ(RemainingTimeMs(1000, 0, 25), 0);
    EXPECT_EQ(RemainingTimeMs(1000, 100, 0), 0);
}

TEST(ValueTexts, FileNameTemplatesTakeEveryPlaceholderInAnyCase) {
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 7;
    when.tm_hour = 8;
    when.tm_min = 9;
    when.tm_sec = 4;
    // tm_mon counts from zero, so 2 gives "03". Placeholders match in any case ("#HH#", "#Mi#"). A
    // name between hashes that is no placeholder, such as "#nothing#", stays as written.
    EXPECT_EQ(ExpandFileNameTemplate("out_#yyyy##mm##dd#.sql", when), "out_20240307.sql");
    EXPECT_EQ(ExpandFileNameTemplate("#HH#-#Mi#-#ss#_#dd#", when), "08-09-04_07");
    EXPECT_EQ(ExpandFileNameTemplate("plain.sql", when), "plain.sql");
    EXPECT_EQ(ExpandFileNameTemplate("#nothing#", when), "#nothing#");
}

TEST(ValueTexts, MarkerTexts) {
    // The check is case-sensitive: "null" and "(null)" count, "NULL" and the empty text do not.
    EXPECT_TRUE(IsNullText("null"));
    EXPECT_TRUE(IsNullText("(null)"));
    EXPECT_FALSE(IsNullText("NULL"));
    EXPECT_FALSE(IsNullText(""));
    // Only the empty text, one or two dashes, and "N/A" in either case count; spaces are not
    // trimmed, so " - " does not.
    for (std::string_view text : {"", "-", "--", "N/A", "n/a"})
        EXPECT_TRUE(IsNotApplicableText(text)) << text;
    for (std::string_view text : {"0", "---", "NA", " - "})
        EXPECT_FALSE(IsNotApplicableText(text)) << text;
    // Only varchar or nvarchar followed by a size in parentheses counts; "char(10)" and a bare
    // "varchar" do not.
    EXPECT_TRUE(IsSizedCharType("nvarchar(50)"));
    EXPECT_TRUE(IsSizedCharType("varchar(max)"));
    EXPECT_FALSE(IsSizedCharType("varchar"));
    EXPECT_FALSE(IsSizedCharType("char(10)"));
}

} // namespace
} // namespace zandolin
