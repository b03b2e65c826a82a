// Value readings of a field that do not depend on a database: timestamp texts and conversions.
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniFields.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// Each case gives a text and the parts it must yield. "13:14:15.1234567" has seven fraction
// digits, scaled to nine as 123456700 nanoseconds, and "-05:30" gives -(5*60+30) = -330 minutes. A
// time alone leaves Year at 0 and a date alone leaves Hour at 0, and "13:14" without seconds is
// accepted with Second 0.
TEST(ParseTimeStamp, FormsOfDatesTimesAndOffsets) {
    struct TCase {
        const char* Text;
        int Year, Hour, Second;
        uint32_t Nanoseconds;
        int Digits;
        bool HasOffset;
        int Offset;
    };
    const TCase cases[] = {
        {"2024-02-29", 2024, 0, 0, 0, 0, false, 0},
        {"13:14:15.1234567", 0, 13, 15, 123456700, 7, false, 0},
        {"2019-03-04 05:06:07.005", 2019, 5, 7, 5000000, 3, false, 0},
        {"2019-03-04T05:06:07", 2019, 5, 7, 0, 0, false, 0},
        {"2024-02-29 13:14:15.1234567 -05:30", 2024, 13, 15, 123456700, 7, true, -330},
        {"9999-12-31 23:59:59.9999999 +14:00", 9999, 23, 59, 999999900, 7, true, 840},
        {"2024-02-29 13:14", 2024, 13, 0, 0, 0, false, 0},
    };
    for (const TCase& c : cases) {
        TUniTimeStamp value;
        // ASSERT ends the test at the first text that does not parse, and the streamed text names
        // the failing case.
        ASSERT_TRUE(ParseTimeStamp(c.Text, value)) << c.Text;
        EXPECT_EQ(value.Year, c.Year) << c.Text;
        EXPECT_EQ(value.Hour, c.Hour) << c.Text;
        EXPECT_EQ(value.Second, c.Second) << c.Text;
        EXPECT_EQ(value.Nanoseconds, c.Nanoseconds) << c.Text;
        EXPECT_EQ(value.FractionDigits, c.Digits) << c.Text;
        EXPECT_EQ(value.HasOffset, c.HasOffset) << c.Text;
        EXPECT_EQ(value.OffsetMinutes, c.Offset) << c.Text;
    }
    // One value serves every bad text, because only the false result is checked and not what the
    // value holds afterwards.
    TUniTimeStamp value;
    // Refused forms: empty text, a one-digit month, an hour without minutes, a dot with no digits,
    // an offset without a sign, and a bare number.
    for (const char* bad :
         {"", "2024-2-29", "2024-02-29 13", "13:14:15.", "2024-02-29 13:14:15 05:30", "12.5"})
        EXPECT_FALSE(ParseTimeStamp(bad, value)) << bad;
}

// Only the name and type are set; every other member of the description keeps its default.
TUniField::TDesc Desc(const char* name, TFieldType type) {
    TUniField::TDesc desc;
    desc.Name = name;
    desc.DataType = type;
    return desc;
}

// A single string field is loaded again and again; each reading converts the text it holds at that
// moment.
TEST(UniField, ReadingsOfTextAndNumbers) {
    TUniField field(Desc("f", ftString));
    // The blanks around the number do not stop the integer reading.
    field.LoadText(" 42 ");
    EXPECT_EQ(field.AsLargeInt(), 42);
    field.LoadText("1234.5");
    EXPECT_EQ(field.AsFloat(), 1234.5);
    field.LoadText("True");
    EXPECT_TRUE(field.AsBoolean());
    field.LoadText("abc");
    EXPECT_THROW(field.AsLargeInt(), EUniError);
    EXPECT_THROW(field.AsTimeStamp(), EUniError);
    // 5000000000 is above 2147483647, so it fits the 64-bit reading but AsInteger throws.
    field.LoadInt64(5000000000);
    EXPECT_THROW(field.AsInteger(), EUniError);
    field.LoadNull();
    EXPECT_TRUE(field.IsNull());
    // A NULL field reads as empty text, not as an error.
    EXPECT_EQ(field.AsStringView(), "");

    TUniField single(Desc("r", ftFloat));
    single.LoadSingle(0.1f);
    EXPECT_EQ(single.AsStringView(), "0.1"); // shortest text of the float, not of the wider double
    // The float 0.1f widened to double is 0.10000000149011612, and that double's shortest text
    // keeps all those digits.
    single.LoadDouble(0.1f);
    EXPECT_EQ(single.AsStringView(), "0.10000000149011612");
}

} // namespace
} // namespace zandolin
