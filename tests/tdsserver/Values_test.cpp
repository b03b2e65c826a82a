// Exact value conversions of the test SQL Server: decimals never pass through a double, timestamps
// keep 100 ns and their offsets.
#include "Values.h"

#include <gtest/gtest.h>

using namespace zandolin::tds;

// Each case parses the text at its scale and formats the integer back at the same scale, so the
// expected text shows the rounding and the zero padding together. For example, "12.5" at scale 2
// becomes the integer 1250 and prints as "12.50".
TEST(ScaledNumbers, ParseAndFormatExactly) {
    struct Case {
        const char* Text;
        int Scale;
        const char* Expected; // empty: not a number or beyond 38 digits
    } cases[] = {
        {"12.5", 2, "12.50"},
        {"-0.0000000001", 10, "-0.0000000001"},
        {"9999999999999999999999999999.9999999999", 10, "9999999999999999999999999999.9999999999"},
        {"1.005", 2, "1.01"}, // half away from zero
        {"-1.005", 2, "-1.01"},
        {"1e3", 0, "1000"},
        {"2.5E-2", 4, "0.0250"},
        {"  7 ", 0, "7"},
        {"922337203685477.5807", 4, "922337203685477.5807"},
        {"12a", 0, ""},
        {"", 0, ""},
        {"1.2.3", 0, ""},
        {"100000000000000000000000000000000000000", 0, ""}, // 39 digits
    };
    for (const auto& c : cases) {
        auto v = ParseScaled(c.Text, c.Scale);
        // A text that fails to parse turns into the empty string, which is how the table marks a
        // failure.
        std::string got = v ? FormatScaled(*v, c.Scale) : "";
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

TEST(Timestamps, ParseKeepsTicksAndOffset) {
    auto t = ParseTimestamp("2024-02-29 13:14:15.1234567 -05:30");
    ASSERT_TRUE(t);
    EXPECT_EQ(FormatTimestamp(*t, 7, true, true, true), "2024-02-29 13:14:15.1234567 -05:30");
    // The offset is kept in minutes with its sign: -05:30 is -(5 * 60 + 30) = -330.
    EXPECT_EQ(t->OffsetMinutes, -330);

    auto iso = ParseTimestamp("2019-03-04T05:06:07.005");
    ASSERT_TRUE(iso);
    EXPECT_EQ(FormatTimestamp(*iso, 3, true, true, false), "2019-03-04 05:06:07.005");

    auto time = ParseTimestamp("23:59:59.9999999");
    ASSERT_TRUE(time);
    EXPECT_FALSE(time->HasDate);
    // The last tick of a day is 86399 seconds times 10^7, plus 9999999 ticks, which is 86400 *
    // 10^7 - 1.
    EXPECT_EQ(time->Ticks, 86400 * TicksPerSecond - 1);

    EXPECT_TRUE(ParseTimestamp("20240229"));
    // Each text is invalid for its own reason: February 29 of a year that is not a leap year,
    // month 13, hour 24, an offset of +15:00, and a word.
    for (const char* bad : {"2023-02-29", "2024-13-01", "24:00:00", "2024-01-01 10:00 +15:00", "yesterday"})
        EXPECT_FALSE(ParseTimestamp(bad)) << bad;
}

TEST(Timestamps, DaysRoundTripAcrossTheWholeRange) {
    // The dates cover years 1 to 9999 and include a leap day.
    for (auto [y, m, d] : {std::tuple{1, 1, 1}, {1752, 9, 14}, {1900, 1, 1}, {2024, 2, 29}, {9999, 12, 31}}) {
        int yy = 0, mm = 0, dd = 0;
        CivilFromDays(DaysFromCivil(y, m, d), yy, mm, dd);
        EXPECT_EQ(std::tuple(yy, mm, dd), std::tuple(y, m, d));
    }
}

TEST(Guids, WireOrderRoundTrips) {
    // Lower-case digits and braces are accepted.
    auto wire = ParseGuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
    ASSERT_TRUE(wire);
    EXPECT_EQ(uint8_t((*wire)[0]), 0xFF); // first group little-endian
    EXPECT_EQ(FormatGuid(reinterpret_cast<const uint8_t*>(wire->data())),
              "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // A last group that is one digit short is rejected.
    EXPECT_FALSE(ParseGuid("6F9619FF-8B86-D011-B42D-00C04FC964F"));
}
