/*
 * Tests TDateFormatDetector, which matches a text value against an ordered table of date and time
 * layouts. It returns the name of the first layout that fits, or "Cannot Detect". The cases show
 * that table order settles ambiguous values and that matching is textual. They also show that
 * blanks and matched quotes around a value are ignored and that spreadsheet serial numbers get
 * their own names. IndexOfLayout and Match expose a single table entry and the groups it captures.
 */
#include "formats/UDateFormatDetector.h"

#include <gtest/gtest.h>
#include <string>

namespace zandolin {
namespace {

struct TDetectCase {
    std::string Value;
    std::string Layout;
};

class DateFormatDetectorTest : public ::testing::Test {
protected:
    // Each failure reports its input in brackets, so blanks and quotes around the value show in
    // the message.
    void ExpectLayouts(const std::vector<TDetectCase>& cases) {
        for (const TDetectCase& c : cases)
            EXPECT_EQ(Detector.Detect(c.Value), c.Layout) << "value: [" << c.Value << "]";
    }

    TDateFormatDetector Detector;
};

TEST_F(DateFormatDetectorTest, RecognisesEachLayoutFamily) {
    // The lower-case t and z give the same layout as upper case. A value with PM still names the
    // twelve-hour layout spelled with AM, because the layout names the day-half field, not its
    // value.
    ExpectLayouts({
        {"2019-01-02", "yyyy-mm-dd"},
        {"2019-01-02 10:11:12", "yyyy-mm-dd hh24:mi:ss"},
        {"2019-01-02 10:11", "yyyy-mm-dd hh24:mi"},
        {"2019-01-02T10:11:12", "yyyy-mm-ddThh24:mi:ss"},
        {"2019-01-02T10:11:12Z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"2019-01-02T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {"2019-01-02t10:11:12.123z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {"2019-01-02T10:11:12+08:00", "yyyy-mm-ddThh24:mi:ssTZR"},
        {"2019-01-02 10:11:12-05:30", "yyyy-mm-dd hh24:mi:ssTZR"},
        {"2019-01-02 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
        {"2019-01-02-10.11.12.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
        {"2019/01/02", "yyyy/mm/dd"},
        {"2019/01/02 10:11", "yyyy/mm/dd hh24:mi"},
        {"2019/01/02 PM 10:11:12", "yyyy/mm/dd AM hh:mi:ss"},
        {"2019.01.02", "yyyy.mm.dd"},
        {"2019_01_02_10:11:12", "yyyy_mm_dd_hh24:mi:ss"},
        {"2019:01:02 10:11:12", "yyyy:mm:dd hh24:mi:ss"},
        {"2019 01 02 10:11:12", "yyyy mm dd hh24:mi:ss"},
        {"02.01.2019", "dd.mm.yyyy"},
        {"02.01.2019.", "dd.mm.yyyy."},
        {"01-13-2019", "mm-dd-yyyy"},
        {"02/01/19", "mm/dd/yy"},
        {"13/01/19", "dd/mm/yy"},
        {"02/01/2019 10:11:12 PM", "mm/dd/yyyy hh:mi:ss AM"},
        {"13/01/2019 10:11:12 PM", "dd/mm/yyyy hh:mi:ss AM"},
        {"02 Jan 2019", "dd mon yyyy"},
        {"02-JAN-19", "dd-mon-yy"},
        {"Jan 02, 2019", "mon dd, yyyy"},
        {"Jan 02 2019 10:11:12:123AM", "mon dd yyyy hh:mi:ss:fffAM"},
        {"02/Jan/2019:10:11:12 +0800", "dd/mon/yyyy:hh24:mi:ss TZR"},
        {"Tue Jan 01 10:11:12 +0800 2019", "dy mon dd hh24:mi:ss TZR yyyy"},
        {"10:11:12", "hh24:mi:ss"},
        {"10:11:12:123", "hh24:mi:ss:fff"},
        {"10:11:12 PM", "hh24:mi:ss AM"},
        {"20190102101112", "yyyymmddhh24miss"},
        {"ISODate(\"2019-01-02T10:11:12Z\")", "ISODate"},
    });
}

// Dashes reverse the slash order, so 02-01-2019 reads day-first although month-first would also
// fit. Eight and six plain digits are read year first.
TEST_F(DateFormatDetectorTest, TableOrderDecidesAmbiguousValues) {
    // With slashes the month-first form is tried first; an impossible month makes it day-first.
    ExpectLayouts({
        {"01/02/2019", "mm/dd/yyyy"},
        {"13/02/2019", "dd/mm/yyyy"},
        {"02-01-2019", "dd-mm-yyyy"}, // with dashes the day-first form comes first
        {"20190102", "yyyymmdd"},
        {"19991231", "yyyymmdd"},
        {"190102", "yymmdd"},
        {"201901", "yyyymm"},
        {"2019-01", "yyyy-mm"},
        // Detection is textual: an impossible day of February is still a day-first date.
        {"30/02/2019", "dd/mm/yyyy"},
    });
}

// Four and five fraction digits match no layout, so those values cannot be detected. One to three,
// six, seven and nine digits each have their own layout, with or without an offset.
TEST_F(DateFormatDetectorTest, FractionDigitsPickTheLayout) {
    ExpectLayouts({
        {"2019-01-02 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f"},
        {"2019-01-02 10:11:12.05", "yyyy-mm-dd hh24:mi:ss.ff"},
        {"2019-01-02 10:11:12.005", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2019-01-02 10:11:12.1234", "Cannot Detect"},
        {"2019-01-02 10:11:12.12345", "Cannot Detect"},
        {"2019-01-02 10:11:12.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        {"2019-01-02 10:11:12.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
        {"2019-01-02 10:11:12.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
        {"2019-01-02 10:11:12.0000007 +08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
        {"2019-01-02 10:11:12.1234567 -05:30", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
        {"2019-01-02 10:11:12.123456+0800", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    });
}

// Day and month names match in either case, and an abbreviation with a trailing dot such as janv.
// is still taken as a month.
TEST_F(DateFormatDetectorTest, NamedDaysMonthsAndDayHalves) {
    ExpectLayouts({
        {"Tue, 01 Jan 2019", "dy, dd mon yyyy"},
        {"Tue, 01 Jan 2019 10:11:12 +0800", "dy, dd mon yyyy hh24:mi:ss TZR"},
        {"Tue Jan 01 2019 10:11:12 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        {"Jan 02 2019 10:11AM", "mon dd yyyy hh:miAM"},
        {"jan 02 2019 12:11pm", "mon dd yyyy hh:miAM"},
        {"02 janv. 2019", "dd mon yyyy"},
    });
}

// A whole number gives a date, one with a fraction a date and time, and a value below 1 only a
// time. 123456 fits neither six-digit date layout (month 34 or 56) and is not taken as a serial.
TEST_F(DateFormatDetectorTest, SpreadsheetSerialNumbers) {
    ExpectLayouts({
        {"43000", "Excel Date"},
        {"43466.5", "Excel DateTime"},
        {"0.25", "Excel Time"},
        {"123456", "Cannot Detect"},
    });
}

// One or two pairs of matched quotes are stripped, and tabs and CR LF count as blanks. An unclosed
// quote or trailing text leaves no date.
TEST_F(DateFormatDetectorTest, QuotesAndBlanksAroundTheValueDoNotMatter) {
    ExpectLayouts({
        {"  '2019-01-02'  ", "yyyy-mm-dd"},
        {"\"2019-01-02\"", "yyyy-mm-dd"},
        {"\"'2019-01-02'\"", "yyyy-mm-dd"},
        {"\t2019-01-02 10:11:12\r\n", "yyyy-mm-dd hh24:mi:ss"},
        {"'2019-01-02' x", "Cannot Detect"},
        {"'2019-01-02", "Cannot Detect"},
    });
}

// Month 13 and hour 25 fail although their shape fits, so month and hour are range-checked even
// though the day is not checked against its month.
TEST_F(DateFormatDetectorTest, NonDatesCannotBeDetected) {
    ExpectLayouts({
        {"", "Cannot Detect"},
        {"   ", "Cannot Detect"},
        {"hello", "Cannot Detect"},
        {"null", "Cannot Detect"},
        {"N/A", "Cannot Detect"},
        {"-", "Cannot Detect"},
        {"2019-13-02", "Cannot Detect"},
        {"2019-01-02 25:00:00", "Cannot Detect"},
        {"2019-01-02\n10:11:12x", "Cannot Detect"},
        {"\xff\xfe 2019", "Cannot Detect"},
    });
}

// Groups are read from index 1 here. For this layout group 1 holds the year, 7 the fraction
// digits, and 8 and 9 the offset hours and minutes, nine in all. A value lacking the time part
// does not match, and an unknown layout name gives -1.
TEST_F(DateFormatDetectorTest, MatchGivesTheGroupsOfALayout) {
    const int index = TDateFormatDetector::IndexOfLayout("yyyy-mm-dd hh24:mi:ss.fffffff TZR");
    ASSERT_GE(index, 0);
    TDateGroups groups;
    const std::string value = "2019-01-02 10:11:12.0000007 -05:30";
    ASSERT_TRUE(Detector.Match(index, value, groups));
    EXPECT_EQ(groups.Count, 9u);
    EXPECT_EQ(groups[1], "2019");
    EXPECT_EQ(groups[7], "0000007");
    EXPECT_EQ(groups[8], "05");
    EXPECT_EQ(groups[9], "30");
    EXPECT_FALSE(Detector.Match(index, "2019-01-02", groups));
    EXPECT_EQ(TDateFormatDetector::IndexOfLayout("no such layout"), -1);
}

} // namespace
} // namespace zandolin
