/*
 * Tests the date parsers. TDateFormatParser reads a value into TDateTimeParts by a named layout,
 * and on its own Normalize only converts spreadsheet serial numbers. TSqliteDateFormatParser and
 * TMsSqlDateFormatParser Normalize values into the text each database reads. Normalize resolves a
 * layout name or detects one per value and rebuilds the value, while values it cannot read come
 * back trimmed but otherwise as given. The parsers also list layout choices in their own spelling,
 * map them back, and pick a column's layout from sample rows.
 */
#include "formats/UDateFormatParser.h"
#include "formats/UNumberFormatParser.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace zandolin {

// Lets googletest print TDateTimeParts through ToString in failure messages. It sits in the type's
// namespace so the framework finds it by argument-dependent lookup.
void PrintTo(const TDateTimeParts& parts, std::ostream* out) {
    *out << ToString(parts);
}

namespace {

struct TNormalizeCase {
    std::string Value;
    std::string Layout;
    std::string Expected;
};

void ExpectNormalized(TDateFormatParser& parser, const std::vector<TNormalizeCase>& cases) {
    for (const TNormalizeCase& c : cases)
        EXPECT_EQ(parser.Normalize(c.Value, c.Layout), c.Expected) << "[" << c.Value << "] as " << c.Layout;
}

// A translator with twelve German month abbreviations and its first array of two texts left empty,
// used by the regional-name tests.
std::unique_ptr<TDateLocaleTranslator> GermanNames() {
    return std::make_unique<TDateLocaleTranslator>(std::array<std::string, 2>{"", ""},
                                                   std::array<std::string, 12>{"Jan", "Feb", "Mär", "Apr",
                                                                               "Mai", "Jun", "Jul", "Aug",
                                                                               "Sep", "Okt", "Nov", "Dez"});
}

// Single-digit days and months are padded to two digits, and the two-digit year 19 becomes 2019. A
// full name such as January is accepted where the layout says mon. A colon before milliseconds
// becomes a dot, and a trailing Z is dropped.
TEST(TSqliteDateFormatParser, RebuildsValuesAsIsoText) {
    TSqliteDateFormatParser parser;
    ExpectNormalized(
        parser, {
                    {"02/01/2019", "dd/mm/yyyy", "2019-01-02"},
                    {"2/1/2019", "dd/mm/yyyy", "2019-01-02"},
                    {"  02/01/2019 ", "dd/mm/yyyy", "2019-01-02"},
                    {"01.02.19", "dd.mm.yy", "2019-02-01"},
                    {"20190102", "yyyymmdd", "2019-01-02"},
                    {"19991231", "yyyymmdd", "1999-12-31"},
                    {"2019-01", "yyyy-mm", "2019-01"},
                    {"2019_1_2 9_5_7", "yyyy_mm_dd hh24_mi_ss", "2019-01-02 09:05:07"},
                    {"02 Jan 2019", "dd mon yyyy", "2019-01-02"},
                    {"January 02, 2019", "mon dd, yyyy", "2019-01-02"},
                    {"02-DEC-19", "dd-mon-yy", "2019-12-02"},
                    {"Tue, 01 Jan 2019", "dy, dd mon yyyy", "2019-01-01"},
                    {"2019-01-02T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2019-01-02 10:11:12.123"},
                    {"Jan 02 2019 10:11:12:123AM", "mon dd yyyy hh:mi:ss:fffAM", "2019-01-02 10:11:12.123"},
                    {"10:11:12", "hh24:mi:ss", "10:11:12"},
                    // Written as given: the database, not the normaliser, judges the day.
                    {"30/02/2019", "dd/mm/yyyy", "2019-02-30"},
                });
}

// The texts a database reader gives for dates and times are SQLite's own form already: whatever
// year-month-day layout a column was detected as, they are written as they came, fraction and all.
TEST(TSqliteDateFormatParser, KeepsSqliteTextsInTheIsoLayouts) {
    const std::vector<std::string> layouts = {"yyyy-mm-dd",
                                              "yyyy-mm-dd hh24:mi:ss",
                                              "yyyy-mm-dd hh24:mi:ss.f",
                                              "yyyy-mm-dd hh24:mi:ss.ff",
                                              "yyyy-mm-dd hh24:mi:ss.fff",
                                              "yyyy-mm-dd hh24:mi:ss.ffffff",
                                              "yyyy-mm-dd hh24:mi:ss.fffffff",
                                              "yyyy-mm-dd hh24:mi:ss.fffffffff",
                                              "auto detect"};
    std::vector<std::string> values = {"2019-03-04",          "0001-01-01",          "9999-12-31",
                                       "2019-03-04 05:06:07", "0001-01-01 00:00:00", "9999-12-31 23:59:59"};
    // Each round appends the next digit, giving fractions from 1 to 123456789, nine values in all,
    // each on a leap day.
    for (std::string fraction = "1"; fraction.size() <= 9; fraction += std::to_string(fraction.size() + 1))
        values.push_back("2024-02-29 13:14:15." + fraction);
    // A zero fraction is kept, not trimmed to whole seconds.
    values.push_back("2019-03-04 05:06:07.0");
    TSqliteDateFormatParser parser;
    for (const std::string& layout : layouts)
        for (const std::string& value : values)
            EXPECT_EQ(parser.Normalize(value, layout), value) << "as " << layout;
}

// 12 AM becomes hour 0, 12 PM stays 12 and other PM hours add 12, so 10:11PM becomes 22:11.
// Lower-case pm counts the same, and the day half applies even in the hh24 layout.
TEST(TSqliteDateFormatParser, TwelveHourClock) {
    TSqliteDateFormatParser parser;
    ExpectNormalized(parser, {
                                 {"Jan 02 2019 10:11PM", "mon dd yyyy hh:miAM", "2019-01-02 22:11"},
                                 {"Jan 02 2019 10:11AM", "mon dd yyyy hh:miAM", "2019-01-02 10:11"},
                                 {"Jan 02 2019 12:11AM", "mon dd yyyy hh:miAM", "2019-01-02 00:11"},
                                 {"Jan 02 2019 12:11PM", "mon dd yyyy hh:miAM", "2019-01-02 12:11"},
                                 {"jan 02 2019 12:11pm", "mon dd yyyy hh:miAM", "2019-01-02 12:11"},
                                 {"12:00:00 AM", "hh24:mi:ss AM", "00:00:00"},
                                 {"1:05:00 PM", "hh24:mi:ss AM", "13:05:00"},
                                 {"02/01/2019 12:30:00 AM", "mm/dd/yyyy hh:mi:ss AM", "2019-02-01 00:30:00"},
                                 {"2019/01/02 PM 12:00:01", "yyyy/mm/dd AM hh:mi:ss", "2019-01-02 12:00:01"},
                             });
}

// Offsets are rebuilt as a space, sign, hours, colon and minutes: -0800 becomes -08:00, an
// unsigned 08:00 gains a plus, and a GMT prefix is dropped. The T between date and time becomes a
// space.
TEST(TSqliteDateFormatParser, KeepsFractionsAndOffsetsExactly) {
    TSqliteDateFormatParser parser;
    ExpectNormalized(
        parser,
        {
            {"2019-01-02 10:11:12.0", "yyyy-mm-dd hh24:mi:ss.f", "2019-01-02 10:11:12.0"},
            {"2019-01-02 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f", "2019-01-02 10:11:12.5"},
            // Two digits after the seconds are a fraction, not a two-digit year.
            {"2019-01-02 10:11:12.05", "yyyy-mm-dd hh24:mi:ss.ff", "2019-01-02 10:11:12.05"},
            {"2019-01-02 10:11:12.005", "yyyy-mm-dd hh24:mi:ss.fff", "2019-01-02 10:11:12.005"},
            // No layout has four or five fraction digits: such values pass unchanged.
            {"2019-01-02 10:11:12.1234", "detect per record", "2019-01-02 10:11:12.1234"},
            {"2019-01-02 10:11:12.12345", "yyyy-mm-dd hh24:mi:ss.fff", "2019-01-02 10:11:12.12345"},
            {"2019-01-02 10:11:12.123456", "yyyy-mm-dd hh24:mi:ss.ffffff", "2019-01-02 10:11:12.123456"},
            {"2019-01-02 10:11:12.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff", "2019-01-02 10:11:12.1234567"},
            {"2019-01-02 10:11:12.1234567 -05:30", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
             "2019-01-02 10:11:12.1234567 -05:30"},
            {"2019-01-02 10:11:12.0000007 +08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
             "2019-01-02 10:11:12.0000007 +08:00"},
            {"2019-01-02 10:11:12.0000007 08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
             "2019-01-02 10:11:12.0000007 +08:00"},
            {"2019-01-02T10:11:12-0800", "yyyy-mm-ddThh24:mi:ssTZR", "2019-01-02 10:11:12 -08:00"},
            {"Tue Jan 01 2019 10:11:12 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR",
             "2019-01-01 10:11:12 +08:00"},
        });
}

// Feeds normalized texts to SQLite's strftime on an in-memory database to show the database reads
// them. The offset is applied, so 10:11 at -05:30 reads as 15:41 and 10:11 at +08:00 as 02:11. %f
// keeps milliseconds only, so .1234567 reads as .123.
TEST(TSqliteDateFormatParser, DatabaseCanReadWhatItIsGiven) {
    TSqliteDateFormatParser parser;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select strftime('%Y-%m-%d %H:%M:%f', ?)", -1, &statement, nullptr),
              SQLITE_OK);
    const struct {
        std::string Value, Layout, Utc;
    } cases[] = {
        {"2/1/2019", "dd/mm/yyyy", "2019-01-02 00:00:00.000"},
        {"Jan 2 2019 9:05PM", "mon dd yyyy hh:miAM", "2019-01-02 21:05:00.000"},
        {"2019-01-02 10:11:12.1234567 -05:30", "yyyy-mm-dd hh24:mi:ss.fffffff TZR",
         "2019-01-02 15:41:12.123"},
        {"Tue Jan 01 2019 10:11:12 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR", "2019-01-01 02:11:12.000"},
    };
    for (const auto& c : cases) {
        const std::string& text = parser.Normalize(c.Value, c.Layout);
        // SQLITE_TRANSIENT makes SQLite copy the text when it is bound, so the text need not
        // outlive the step.
        sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // strftime gives SQL NULL for text it cannot read, and column_text then returns a null
        // pointer, which is shown as "NULL".
        EXPECT_EQ(result ? std::string(result) : "NULL", c.Utc) << text;
        // Reset lets the same prepared statement run again with the next bound value.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// 2019-01-02 does not fit dd/mm/yyyy, so it passes unchanged. yyyymm stays 201901 here, unlike the
// MS SQL parser, which gives 2019-01-01. The ISODate wrapper is kept, and an unknown layout name
// only trims the value.
TEST(TSqliteDateFormatParser, LeavesValuesItCannotReadAsTheyAre) {
    TSqliteDateFormatParser parser;
    ExpectNormalized(
        parser, {
                    {"", "dd/mm/yyyy", ""},
                    {"hello", "dd/mm/yyyy", "hello"},
                    {"null", "dd/mm/yyyy", "null"},
                    {"N/A", "detect per record", "N/A"},
                    {"2019-01-02", "dd/mm/yyyy", "2019-01-02"},
                    {"02 Foo 2019", "dd mon yyyy", "02 Foo 2019"},
                    {"201901", "yyyymm", "201901"},
                    {" ISODate(\"2019-01-02T10:11:12Z\") ", "ISODate", "ISODate(\"2019-01-02T10:11:12Z\")"},
                    {" any text ", "no such layout", "any text"},
                });
}

// Serials count days from 1899-12-30, so 1 is 1899-12-31 and 60 is 1900-02-28. The fraction is a
// share of a day: .5 is noon, 0.75 is 18:00, and 0.7 is 16.8 hours, or 16:48. The regional decimal
// separator is accepted beside the dot.
TEST(TSqliteDateFormatParser, SpreadsheetSerialNumbers) {
    TSqliteDateFormatParser parser;
    const std::string separator = GetRegionalDecimalSeparator();
    ExpectNormalized(parser, {
                                 {"43466.5", "Excel DateTime", "2019-01-01 12:00:00"},
                                 {"43466" + separator + "5", "Excel DateTime", "2019-01-01 12:00:00"},
                                 {"0.75", "Excel Time", "18:00:00"},
                                 {"0.7", "Excel Time", "16:48:00"},
                                 {"43466", "Excel Date", "2019-01-01"},
                                 {"1", "Excel Date", "1899-12-31"},
                                 {"60", "Excel Date", "1900-02-28"},
                                 {"not a number", "Excel Date", "not a number"},
                             });
}

// The German names are matched, yet May still reads as month 5, so English names stay accepted
// alongside them. ParseDateTime uses the same translator.
TEST(TSqliteDateFormatParser, RegionalMonthNames) {
    TSqliteDateFormatParser parser(GermanNames());
    ExpectNormalized(parser, {
                                 {"02 Mär 2019", "dd mon yyyy", "2019-03-02"},
                                 {"Dez 24, 2019", "mon dd, yyyy", "2019-12-24"},
                                 {"02 May 2019", "dd mon yyyy", "2019-05-02"},
                             });
    EXPECT_EQ(parser.ParseDateTime("24 Okt 2019", "dd mon yyyy"), (TDateTimeParts{2019, 10, 24}));
}

// The layout name matches regardless of case. Each value is detected on its own, a plain serial is
// read as a spreadsheet date, and an undetectable value passes unchanged.
TEST(TDateFormatParser, DetectPerRecordDetectsEachValue) {
    TSqliteDateFormatParser parser;
    ExpectNormalized(parser, {
                                 {"13/02/2019", "Detect Per Record", "2019-02-13"},
                                 {"2019.02.13", "detect per record", "2019-02-13"},
                                 {"Feb 13, 2019", "detect per record", "2019-02-13"},
                                 {"43466", "detect per record", "2019-01-01"},
                                 {"unknown", "detect per record", "unknown"},
                                 // A fixed layout after per-record detection is resolved afresh.
                                 {"13/02/2019", "dd/mm/yyyy", "2019-02-13"},
                             });
}

// yy.mm.dd becomes month-day-year with a four-digit year, while yymmdd is left as is. Month names
// give an unpadded month number, as in 2019-1-02. Offsets, UTC and GMT are dropped, twelve-hour
// values keep AM or PM after the time, the ISODate wrapper comes off, and yyyymm gains day 01.
TEST(TMsSqlDateFormatParser, RearrangesForeignLayouts) {
    TMsSqlDateFormatParser parser;
    ExpectNormalized(
        parser,
        {
            {"02/01/2019", "dd/mm/yyyy", "2019-01-02"},
            {"2/1/2019", "dd/mm/yyyy", "2019-01-02"},
            {"02.01.2019.", "dd.mm.yyyy.", "2019-01-02"},
            {"190102", "yymmdd", "190102"},
            {"19.01.02", "yy.mm.dd", "01-02-2019"},
            {"02/01/19", "dd/mm/yy", "01-02-2019"},
            {"01/02/19 10:11 PM", "mm/dd/yy hh:mi AM", "2019-01-02 10:11 PM"},
            {"2019_01_02_10:11:12", "yyyy_mm_dd_hh24:mi:ss", "2019-01-02 10:11:12"},
            {"20190102101112", "yyyymmddhh24miss", "2019-01-02 10:11:12"},
            {"201901", "yyyymm", "2019-01-01"},
            {"2019:01:02 10:11:12+0800", "yyyy:mm:dd hh24:mi:ssTZR", "2019-01-02 10:11:12"},
            {"2019-01-02-10.11.12.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2019-01-02 10:11:12.123456"},
            {"2019/01/02 PM 10:11:12", "yyyy/mm/dd AM hh:mi:ss", "2019/01/02 10:11:12 PM"},
            {"02 Jan 2019", "dd mon yyyy", "2019-1-02"},
            {"Tue, 01 Jan 2019 10:11:12 +0800", "dy, dd mon yyyy hh24:mi:ss TZR", "2019-1-01 10:11:12"},
            {"Tue Jan 01 2019 10:11:12 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR", "2019-1-01 10:11:12"},
            {"Tue Jan 01 10:11:12 +0800 2019", "dy mon dd hh24:mi:ss TZR yyyy", "2019-1-01 10:11:12"},
            {"02/Jan/2019:10:11:12 +0800", "dd/mon/yyyy:hh24:mi:ss TZR", "2019-1-02 10:11:12"},
            {"2019-01-02 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2019-01-02 10:11:12"},
            {"ISODate(\"2019-01-02T10:11:12Z\")", "ISODate", "2019-01-02T10:11:12Z"},
            {"2019-01-02 10:11:12.123", "yyyy-mm-dd hh:mi:ss.nnn", "2019-01-02 10:11:12.123"},
            {"not a date", "dd/mm/yyyy", "not a date"},
        });
}

// Choices are "Auto Detect" plus one entry per detector layout, each spelled for its database: MS
// SQL writes hh and nnn where SQLite keeps hh24 and fff. ResolveLayout maps a spelling back
// regardless of case and returns unknown names unchanged. DetectValueLayout falls back to the
// default layout when nothing fits.
TEST(TMsSqlDateFormatParser, SpellsLayoutsItsOwnWay) {
    TMsSqlDateFormatParser parser;
    EXPECT_EQ(parser.DefaultLayout(), "yyyy-mm-dd hh:mi:ss");
    const std::vector<std::string>& choices = parser.LayoutChoices();
    ASSERT_EQ(choices.size(), TDateFormatDetector::Layouts().size() + 1);
    EXPECT_EQ(choices[0], "Auto Detect");
    EXPECT_EQ(choices[19], "yyyy-mm-dd hh:mi:ss");
    EXPECT_EQ(choices[24], "yyyy-mm-dd hh:mi:ss.nnn");
    EXPECT_EQ(parser.ResolveLayout("yyyy-mm-dd hh:mi:ss"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.ResolveLayout("YYYY-MM-DD HH:MI:SS.NNN"), "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_EQ(parser.ResolveLayout("something else"), "something else");
    EXPECT_EQ(parser.DetectValueLayout("2019-01-02 10:11:12"), "yyyy-mm-dd hh:mi:ss");
    EXPECT_EQ(parser.DetectValueLayout("no date"), "yyyy-mm-dd hh:mi:ss");

    TSqliteDateFormatParser sqlite;
    EXPECT_EQ(sqlite.DefaultLayout(), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(sqlite.LayoutChoices()[19], "yyyy-mm-dd hh24:mi:ss");
}

// DetectColumnLayout skips empty and N/A texts in either case and detects from the last usable
// one. It falls back to the default layout when detection fails, the column is missing or there
// are no rows. DetectColumnLayoutRaw skips N/A and returns the detector's own text, even for MS
// SQL. A column of only empty texts gives the upper-case form.
TEST(TDateFormatParser, ColumnLayoutFromSampleRows) {
    TSqliteDateFormatParser sqlite;
    TMsSqlDateFormatParser mssql;
    const TSampleRows rows = {
        {"1", "2019-01-02 10:11:12", "", "x"},
        {"2", "N/A", "n/a", "y"},
        {"3"},
    };
    EXPECT_EQ(sqlite.DetectColumnLayout(rows, 1), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(mssql.DetectColumnLayout(rows, 1), "yyyy-mm-dd hh:mi:ss");
    EXPECT_EQ(sqlite.DetectColumnLayout(rows, 2), "yyyy-mm-dd hh24:mi:ss"); // only empty and N/A
    EXPECT_EQ(sqlite.DetectColumnLayout(rows, 3), "yyyy-mm-dd hh24:mi:ss"); // undetectable
    EXPECT_EQ(sqlite.DetectColumnLayout(rows, 9), "yyyy-mm-dd hh24:mi:ss"); // no such column
    EXPECT_EQ(sqlite.DetectColumnLayout({}, 0), "yyyy-mm-dd hh24:mi:ss");
    // The last usable text decides.
    EXPECT_EQ(sqlite.DetectColumnLayout({{"02/01/2019"}, {"13/01/2019"}, {""}}, 0), "dd/mm/yyyy");

    EXPECT_EQ(sqlite.DetectColumnLayoutRaw(rows, 1), "Cannot Detect"); // N/A is not skipped here
    EXPECT_EQ(sqlite.DetectColumnLayoutRaw(rows, 2), "Cannot Detect");
    EXPECT_EQ(sqlite.DetectColumnLayoutRaw({{""}, {""}}, 0), "CANNOT DETECT");
    EXPECT_EQ(mssql.DetectColumnLayoutRaw({{"2019-01-02 10:11:12"}}, 0), "yyyy-mm-dd hh24:mi:ss");
}

// Fractions become milliseconds, cut rather than rounded: .05 is 50, .5 is 500 and .1234567 is
// 123. A time alone falls on 1900-01-01, and an offset is left out of the parts. An unreadable
// value or an unknown layout gives empty parts, not an error. 29 February is accepted in the leap
// year 2020.
TEST(TDateFormatParser, ParseDateTimeReadsTheFields) {
    TDateFormatParser parser;
    const struct {
        std::string Value, Layout;
        TDateTimeParts Expected;
    } cases[] = {
        {"2019-01-02 10:11:12.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff", {2019, 1, 2, 10, 11, 12, 123}},
        {"2019-01-02 10:11:12.05", "yyyy-mm-dd hh24:mi:ss.ff", {2019, 1, 2, 10, 11, 12, 50}},
        {"2019-01-02 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f", {2019, 1, 2, 10, 11, 12, 500}},
        {"19991231", "yyyymmdd", {1999, 12, 31}},
        {"01.02.19", "dd.mm.yy", {2019, 2, 1}},
        {"Jan 02 2019 12:11AM", "mon dd yyyy hh:miAM", {2019, 1, 2, 0, 11}},
        {"Jan 02 2019 12:11PM", "mon dd yyyy hh:miAM", {2019, 1, 2, 12, 11}},
        {"Jan 02 2019 10:11PM", "mon dd yyyy hh:miAM", {2019, 1, 2, 22, 11}},
        {"29/02/2020", "dd/mm/yyyy", {2020, 2, 29}},
        {"10:11:12", "hh24:mi:ss", {1900, 1, 1, 10, 11, 12}},
        {"2019-01-02 10:11:12-05:30", "yyyy-mm-dd hh24:mi:ssTZR", {2019, 1, 2, 10, 11, 12}},
        {"hello", "dd/mm/yyyy", {}},
        {"02/01/2019", "no such layout", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.ParseDateTime(c.Value, c.Layout), c.Expected) << c.Value;
}

// Each case throws EConvertError: a day past its month's end, 29 February outside a leap year,
// hour 24, day 0, and an unknown month name.
TEST(TDateFormatParser, ParseDateTimeRefusesImpossibleDates) {
    TDateFormatParser parser;
    const struct {
        std::string Value, Layout;
    } cases[] = {
        {"30/02/2019", "dd/mm/yyyy"},
        {"29/02/2019", "dd/mm/yyyy"},
        {"2019-01-02 24:00:00", "yyyy-mm-dd hh24:mi:ss"},
        {"00/01/2019", "dd/mm/yyyy"},
        {"02 Foo 2019", "dd mon yyyy"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(parser.ParseDateTime(c.Value, c.Layout), EConvertError) << c.Value;
}

// The base parser leaves a fixed-layout value as given, and ClassName reports each parser's own
// class name.
TEST(TDateFormatParser, BaseParserConvertsOnlySpreadsheetNumbers) {
    TDateFormatParser parser;
    ExpectNormalized(parser, {
                                 {"02/01/2019", "dd/mm/yyyy", "02/01/2019"},
                                 {"43466", "Excel Date", "2019-01-01"},
                             });
    EXPECT_EQ(parser.ClassName(), "TDateFormatParser");
    EXPECT_EQ(TSqliteDateFormatParser().ClassName(), "TSqliteDateFormatParser");
}

} // namespace
} // namespace zandolin
