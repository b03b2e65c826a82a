/*
 * Turns date and time texts into the forms that the SQLite and SQL Server writers need, and reads
 * them into numeric parts. TDateFormatParser builds one info row per detector layout on first use:
 * its name, subclass spelling, flags and the meaning of each capture group. Normalize copies the
 * value into FValue, resolves the layout into FResolved (per record or cached), then runs the
 * subclass's ConvertValue for layouts on its convert list or the spreadsheet conversion, and
 * always AfterConvert. The Apply helpers and ReadFields read FResolved and FValue, so Resolve has
 * to run before them. The two subclasses either rebuild the text from parsed fields or rearrange
 * the match groups through a table keyed by layout name.
 */
#include "formats/UDateFormatParser.h"

#include "base/UStrUtil.h"
#include "formats/UNumberFormatParser.h"

// clang-format off
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <iterator>
#include <utility>

namespace zandolin {
namespace {

// Upper-case form of the detector's failure answer: the detection methods compare answers against
// it with SameText, and DetectColumnLayoutRaw returns it when no cell is read.
constexpr std::string_view CannotDetectUpper = "CANNOT DETECT";
// Fallback layout: DetectColumnLayout starts from it, so a column whose cells are all skipped
// still gets this layout.
constexpr std::string_view DefaultDetectorLayout = "yyyy-mm-dd hh24:mi:ss";
// Normalize sends values of these layouts to ConvertSpreadsheetValue, and the SQLite convert list
// leaves them out.
constexpr std::string_view SpreadsheetLayouts[] = {"Excel DateTime", "Excel Date", "Excel Time"};

// What each group fragment of a layout pattern holds. Fragments not listed hold nothing of use.
struct TToken {
    std::string_view Fragment;
    TDatePart Part;
};
// Fragments are matched by their exact text, so each entry must be spelled as in the detector's
// patterns, escapes included. The two-digit-year, one-digit, hour, minute and day-half fragments
// are also re-read by their position in PartsOf.
constexpr TToken TokenTable[] = {
    {R"re((\d{4}))re", TDatePart::Year4},
    {R"re((\d{2}))re", TDatePart::Year2},
    {R"re((1[0-2]|0?[0-9]))re", TDatePart::Month},
    {R"re((1[0-2]|0[0-9]))re", TDatePart::Month},
    {R"re(([^\d\s\-\\]*))re", TDatePart::MonthName},
    {R"re(([1|2][0-9]|3[0-1]|0?[0-9]))re", TDatePart::Day},
    {R"re(([1|2][0-9]|3[0-1]|0[0-9]))re", TDatePart::Day},
    {R"re((2[0-4]|1[0-9]|0?[0-9]))re", TDatePart::Hour},
    {R"re(([0-5]?[0-9]))re", TDatePart::Minute},
    {R"re((0?[0-9]|[1-5][0-9]))re", TDatePart::Second},
    {R"re((\d{3}))re", TDatePart::Fraction},
    {R"re((\d{6}))re", TDatePart::Fraction},
    {R"re((\d{7}))re", TDatePart::Fraction},
    {R"re((\d{9}))re", TDatePart::Fraction},
    {R"re((19|20))re", TDatePart::Century},
    {R"re(([^\d\s]*))re", TDatePart::DayHalf},
};
// After a seconds group a single digit is a fraction; anywhere else TokenOf gives None for it.
constexpr std::string_view OneDigitFragment = R"re((\d))re";

// Linear search by exact text; an unknown fragment holds None, and ReadFields skips such groups.
TDatePart TokenOf(std::string_view fragment) {
    for (const TToken& token : TokenTable)
        if (token.Fragment == fragment)
            return token.Part;
    return TDatePart::None;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsSpreadsheetLayout(std::string_view layout) {
    for (std::string_view name : SpreadsheetLayouts)
        if (layout == name)
            return true;
    return false;
}

// At most 9 digits, so value * 10 + 9 stays below the int limit (999,999,999). An empty text, a
// sign or any other character fails.
bool ToInt(std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 9)
        return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Milliseconds of a fraction of a second given by its digits ("5" is 500, "1234567" is 123).
int FractionToMilliseconds(std::string_view digits) {
    // Always uses exactly three places: missing digits count as zero and extra digits are cut. An
    // empty fraction gives 0.
    int ms = 0;
    for (size_t i = 0; i < 3; ++i)
        ms = ms * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return ms;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12. IsValid checks that range before it calls this, because && stops at
// the first false test.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// The day is checked against the real month length, so 2023-02-29 fails. Milliseconds are not
// checked.
bool IsValid(const TDateTimeParts& p) {
    return p.Year >= 1 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 &&
           p.Day <= DaysInMonth(p.Year, p.Month) && p.Hour >= 0 && p.Hour <= 23 && p.Minute >= 0 &&
           p.Minute <= 59 && p.Second >= 0 && p.Second <= 59;
}

// People write 12:30 AM for half past midnight and 12:30 PM for half past noon.
int ApplyDayHalf(int hour, std::string_view dayHalf, std::string_view regionalPm,
                 std::string_view regionalAm) {
    // An empty word never matches, so an empty regional name cannot change the hour.
    const auto has = [&](std::string_view word) {
        return !word.empty() && FindText(dayHalf, word) != std::string_view::npos;
    };
    // For example 3 with "PM" gives 15, while 12 PM stays 12.
    if ((has("PM") || has(regionalPm)) && hour < 12)
        return hour + 12;
    // 12 AM gives 0. Any other AM hour is unchanged.
    if ((has("AM") || has(regionalAm)) && hour == 12)
        return 0;
    return hour;
}

// Only 0 to 9 get a leading zero: 7 gives "07", and 123 is written in full.
void AppendTwoDigits(std::string& out, int value) {
    if (value < 10)
        out += '0';
    fmt::format_to(std::back_inserter(out), "{}", value);
}

// Only a one-character text is padded: "7" gives "07", while "" and "123" are kept as they are.
void AppendPadded(std::string& out, std::string_view digits) {
    if (digits.size() == 1)
        out += '0';
    out.append(digits);
}

// Date of a spreadsheet day count (day 0 is 30 December 1899).
void AppendSerialDate(std::string& out, int64_t serial) {
    // The date follows from day counting in 400-year eras of 146097 days that start in March.
    // Worked example: serial 25569 gives z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, day
    // 1, month 1 and year 369 + 1600 + 1 = 1970, that is 1970-01-01.
    const int64_t z = serial - 25569 + 719468; // days since 0000-03-01 of the proleptic calendar
    // Division that rounds toward negative infinity, so days before the epoch fall into the
    // earlier era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Year of the era, 0 to 399, after the leap days it contains are taken off.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March: 0 is March and 11 is February, so January and February belong to
    // the next calendar year.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);
    fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02}", year, month, day);
}

// For example 3725 gives "01:02:05". Hours are not wrapped, so callers pass less than one day.
void AppendTimeOfDay(std::string& out, int64_t seconds) {
    fmt::format_to(std::back_inserter(out), "{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60,
                   seconds % 60);
}

// The numeric offset at the end of a value: optional sign, hour, optional ":" and minute.
const pcre2_code* TrailingZonePattern() {
    // The pattern is compiled once, on first use, through a function-local static. It is freed at
    // program exit.
    struct TCode {
        TCode() {
            // PCRE2_DOLLAR_ENDONLY makes $ match only at the very end, not before a trailing
            // newline.
            constexpr std::string_view pattern = R"re([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re";
            int error = 0;
            PCRE2_SIZE offset = 0;
            Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                 PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset,
                                 nullptr);
            if (Code)
                pcre2_jit_compile(Code, PCRE2_JIT_COMPLETE);
        }
        ~TCode() { pcre2_code_free(Code); }
        pcre2_code* Code = nullptr;
    };
    static const TCode compiled;
    return compiled.Code;
}

void RemoveTrailingZone(std::string& value) {
    // Room for the whole match and the two groups.
    pcre2_match_data* match = pcre2_match_data_create(3, nullptr);
    if (pcre2_match(TrailingZonePattern(), reinterpret_cast<PCRE2_SPTR>(value.data()), value.size(), 0, 0,
                    match, nullptr) > 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        // Removes the whole match and keeps the text before it. Blanks left in front of it are
        // trimmed later by ApplyTimeZone.
        value.erase(ovector[0], ovector[1] - ovector[0]);
    }
    pcre2_match_data_free(match);
}

// Acts only when the value ends with the word, then cuts at the word's first occurrence. For
// example "Wed 10:00 GMT" becomes "Wed 10:00 ".
void KeepTextBefore(std::string& value, std::string_view word) {
    if (value.ends_with(word))
        value.resize(value.find(word));
}

// Relies on TrimView returning a view into value. The tail is erased first, so start still points
// at the same character when the head is erased.
void TrimInPlace(std::string& value) {
    const std::string_view trimmed = TrimView(value);
    if (trimmed.size() == value.size())
        return;
    const size_t start = static_cast<size_t>(trimmed.data() - value.data());
    value.erase(start + trimmed.size());
    value.erase(0, start);
}

} // namespace

std::string ToString(const TDateTimeParts& p) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                       p.Second, p.Millisecond);
}

// ---- TDateFormatParser ------------------------------------------------------------------------

TDateFormatParser::TDateFormatParser() : TDateFormatParser(std::make_unique<TDateLocaleTranslator>()) {}

// The regional decimal separator is read once here; ConvertSpreadsheetValue accepts it besides
// '.'.
TDateFormatParser::TDateFormatParser(std::unique_ptr<TDateLocaleTranslator> translator)
    : FTranslator(std::move(translator)), FDecimalSeparator(GetRegionalDecimalSeparator()) {}

TDateFormatParser::~TDateFormatParser() = default;

// The tables need the subclass's spelling and convert list, which a constructor cannot ask for.
void TDateFormatParser::EnsureBuilt() {
    // Every entry point that reads the tables calls this first. After the first build, later
    // changes in what the virtual methods return are not seen.
    if (!FBuilt) {
        BuildTables();
        FBuilt = true;
    }
}

// FLayouts[i] belongs to detector layout i, so any index from IndexOfLayout can index FLayouts and
// the two caches directly.
void TDateFormatParser::BuildTables() {
    const auto layouts = TDateFormatDetector::Layouts();
    FLayouts.clear();
    FSpellings.clear();
    for (size_t i = 0; i < layouts.size(); ++i) {
        TLayoutInfo info;
        info.Name = layouts[i].Name;
        info.Spelling = TranslateLayout(info.Name);
        info.Flags = FlagsOf(info.Name);
        info.Parts = PartsOf(layouts[i].Pattern, info.Flags);
        // Keyed by the lower-case spelling, so ResolveLayout finds a spelling whatever its letter
        // case.
        FSpellings.emplace(LowerCase(info.Spelling), static_cast<int>(i));
        FLayouts.push_back(std::move(info));
    }
    std::vector<std::string_view> convertList;
    // Names on the subclass's list that are not in the table are skipped, because their index is
    // -1.
    InitConvertList(convertList);
    for (std::string_view name : convertList)
        if (const int index = TDateFormatDetector::IndexOfLayout(name); index >= 0)
            FLayouts[index].Converts = true;
    // The AutoDetect entry comes first, so choice k + 1 is layout k.
    FLayoutChoices.assign(1, std::string(AutoDetect));
    for (const TLayoutInfo& info : FLayouts)
        FLayoutChoices.push_back(info.Spelling);
    // One mark per layout; 0 means no regional word has been seen yet for that layout.
    FMonthCache.assign(FLayouts.size(), 0);
    FDayHalfCache.assign(FLayouts.size(), 0);
}

// The tests are plain substring tests on the layout name; only the month-name test ignores letter
// case. For example "dy, dd mon yyyy hh24:mi:ss TZR" sets MonthName, Zone and DayName.
TDateFormatParser::TLayoutFlags TDateFormatParser::FlagsOf(std::string_view layout) {
    TLayoutFlags flags;
    flags.MonthName = Contains(UpperCase(layout), "MON");
    flags.DayHalf = Contains(layout, "AM");
    flags.Zone = Contains(layout, "TZR");
    flags.ISODate = Contains(layout, "ISODate");
    flags.DayName = Contains(layout, "dy");
    return flags;
}

// Reads the groups of a pattern by their fragments. Where a fragment alone is ambiguous, its place
// decides: digits right after the seconds are a fraction (not a two-digit year), the second hour
// and minute are those of the time-zone offset, and a word is a day half only in an "AM" layout.
std::vector<TDatePart> TDateFormatParser::PartsOf(std::string_view pattern, const TLayoutFlags& flags) {
    // parts[k] describes capture group k + 1. Every '(' counts as a group, so the list lines up
    // with the group numbers only while the patterns use plain capturing groups.
    std::vector<TDatePart> parts;
    bool seenHour = false, seenMinute = false;
    for (size_t open = pattern.find('('); open != std::string_view::npos;
         open = pattern.find('(', open + 1)) {
        const size_t close = pattern.find(')', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view fragment = pattern.substr(open, close - open + 1);
        const TDatePart previous = parts.empty() ? TDatePart::None : parts.back();
        TDatePart part = TokenOf(fragment);
        // Checks the part already stored for the previous group. For example a two-digit group
        // after the seconds becomes a fraction.
        if (previous == TDatePart::Second && (part == TDatePart::Year2 || fragment == OneDigitFragment))
            part = TDatePart::Fraction;
        else if (part == TDatePart::Hour && std::exchange(seenHour, true))
            part = TDatePart::ZoneHour;
        else if (part == TDatePart::Minute && std::exchange(seenMinute, true))
            part = TDatePart::ZoneMinute;
        else if (part == TDatePart::DayHalf && !flags.DayHalf)
            part = TDatePart::None;
        // std::exchange returns the old flag and sets it, so the first hour and the first minute
        // keep their meaning and later ones become zone parts.
        parts.push_back(part);
    }
    return parts;
}

const std::vector<std::string>& TDateFormatParser::LayoutChoices() {
    EnsureBuilt();
    return FLayoutChoices;
}

// Goes through the virtual TranslateLayout, so the default layout comes back in the subclass's
// spelling.
std::string TDateFormatParser::DefaultLayout() const {
    return TranslateLayout(DefaultDetectorLayout);
}

std::string_view TDateFormatParser::Detect(std::string_view value) {
    // Every detection drops the per-layout marks, so a regional-word mark never lasts past a
    // Detect call.
    ClearLayoutCaches();
    return FDetector.Detect(value);
}

void TDateFormatParser::ClearLayoutCaches() {
    std::fill(FMonthCache.begin(), FMonthCache.end(), 0);
    std::fill(FDayHalfCache.begin(), FDayHalfCache.end(), 0);
}

std::string TDateFormatParser::DetectValueLayout(std::string_view value) {
    const std::string layout = TranslateLayout(Detect(value));
    // A failed detection gives the default layout instead of the failure text.
    return SameText(layout, CannotDetectUpper) ? DefaultLayout() : layout;
}

// A missing column in the first row, or no rows at all, gives the default layout.
std::string TDateFormatParser::DetectColumnLayout(const TSampleRows& rows, size_t column) {
    if (rows.empty() || column >= rows.front().size())
        return DefaultLayout();
    std::string_view answer = DefaultDetectorLayout;
    // Every usable cell is detected, and each answer replaces the one before it. So the last
    // non-empty cell that is not "N/A" decides, even when its answer is a failure.
    for (const auto& row : rows) {
        if (column >= row.size() || row[column].empty() || SameText(row[column], "N/A"))
            continue;
        answer = Detect(row[column]);
    }
    return SameText(answer, CannotDetectUpper) ? DefaultLayout() : TranslateLayout(answer);
}

// Returns the detector's own name, not translated. "N/A" cells are not skipped here.
std::string TDateFormatParser::DetectColumnLayoutRaw(const TSampleRows& rows, size_t column) {
    std::string answer(CannotDetectUpper);
    if (rows.empty() || column >= rows.front().size())
        return answer;
    for (const auto& row : rows)
        if (column < row.size() && !row[column].empty())
            answer = Detect(row[column]);
    return answer;
}

// Names that are not a known spelling come back unchanged. This lets detector names, and names the
// table does not know, pass through.
std::string TDateFormatParser::ResolveLayout(std::string_view layout) {
    EnsureBuilt();
    const auto found = FSpellings.find(LowerCase(layout));
    return found != FSpellings.end() ? std::string(FLayouts[found->second].Name) : std::string(layout);
}

// The base spellings are the detector names. TMsSqlDateFormatParser overrides this.
std::string TDateFormatParser::TranslateLayout(std::string_view layout) const {
    return std::string(layout);
}

std::string TDateFormatParser::MapLayoutName(std::string_view name) const {
    return std::string(name);
}

// The base list is empty, so the base parser converts no layout and Normalize only runs the
// spreadsheet conversion and AfterConvert.
void TDateFormatParser::InitConvertList(std::vector<std::string_view>&) {}

void TDateFormatParser::ConvertValue() {}

void TDateFormatParser::AfterConvert() {}

// Resolving a fixed layout is remembered, so the record loop pays for it once per column.
void TDateFormatParser::Resolve(std::string_view layout, std::string_view value) {
    // In per-record mode each value is detected again. An answer that is not in the table gives
    // index -1 and empty flags.
    if (SameText(layout, DetectPerRecord)) {
        const std::string_view detected = Detect(value);
        FResolved.Index = TDateFormatDetector::IndexOfLayout(detected);
        FResolved.Name.assign(detected);
        FResolved.Flags = FResolved.Index >= 0 ? FLayouts[FResolved.Index].Flags : TLayoutFlags();
        // FResolved has just been overwritten, so the next fixed layout has to be resolved again
        // even if its name equals FRequested.
        FRequestedValid = false;
        return;
    }
    // The cache compares the name exactly, so the same layout in a different letter case resolves
    // again.
    if (FRequestedValid && layout == FRequested)
        return;
    FRequested.assign(layout);
    FRequestedValid = true;
    FResolved.Name = MapLayoutName(ResolveLayout(layout));
    FResolved.Index = TDateFormatDetector::IndexOfLayout(FResolved.Name);
    // Layouts that are not in the table still get flags from their name text, so the clean-up
    // steps can act on them.
    FResolved.Flags = FResolved.Index >= 0 ? FLayouts[FResolved.Index].Flags : FlagsOf(FResolved.Name);
}

// Returns FValue, which stays valid only until the next call. An empty value comes back without
// resolving or converting.
const std::string& TDateFormatParser::Normalize(std::string_view value, std::string_view layout) {
    EnsureBuilt();
    FValue.assign(value);
    if (FValue.empty())
        return FValue;
    Resolve(layout, value);
    // Layouts on the convert list take the subclass path; spreadsheet layouts that are not on it
    // take the serial-number path. AfterConvert runs in every case.
    if (FResolved.Index >= 0 && FLayouts[FResolved.Index].Converts)
        ConvertValue();
    else if (IsSpreadsheetLayout(FResolved.Name))
        ConvertSpreadsheetValue();
    AfterConvert();
    return FValue;
}

// A spreadsheet serial number: whole days since 30 December 1899, the fraction the time of day.
// A text that is no such number is left as it is.
bool TDateFormatParser::ConvertSpreadsheetValue() {
    // Up to 9 integer digits are read into days.
    const std::string_view text = TrimView(FValue);
    size_t i = 0;
    int64_t days = 0;
    for (; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        days = days * 10 + (text[i] - '0');
    const size_t integerDigits = i;
    bool hasFraction = false;
    // '.' is always accepted, and the regional separator, for example ',', as well.
    if (text.substr(i).starts_with('.')) {
        hasFraction = true;
        i += 1;
    } else if (!FDecimalSeparator.empty() && text.substr(i).starts_with(FDecimalSeparator)) {
        hasFraction = true;
        i += FDecimalSeparator.size();
    }
    double fraction = 0, scale = 1;
    // Digits after the 15th are read past but do not count, which keeps the fraction within a
    // double's precision.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (scale < 1e15) {
            fraction = fraction * 10 + (text[i] - '0');
            scale *= 10;
        }
    // Any other character, or no integer digit (".5"), leaves FValue unchanged.
    if (i != text.size() || integerDigits == 0)
        return false;
    // For example "43831.75" gives 64,800,000 ms, and the result is "2020-01-01 18:00:00". "0.5"
    // gives 43,200,000 ms.
    int64_t ms = std::llround(fraction / scale * 86400000.0);
    // Taken before the carry below, so a value that rounds up to a whole day, such as
    // "0.99999999999", still gives the time "00:00:00".
    const bool belowOne = days == 0;
    if (ms >= 86400000) {
        days += 1;
        ms -= 86400000;
    }
    FBuild.clear();
    // A value below one day becomes a time only. A whole number gives a date only, but "44000."
    // (separator with no digits) adds " 00:00:00".
    if (belowOne) {
        AppendTimeOfDay(FBuild, ms / 1000);
    } else {
        AppendSerialDate(FBuild, days);
        if (hasFraction) {
            FBuild += ' ';
            AppendTimeOfDay(FBuild, ms / 1000);
        }
    }
    // The swap keeps both buffers' capacity for the next value.
    FValue.swap(FBuild);
    return true;
}

// Fields are cleared first, so a failure leaves them empty. They are views into text, which must
// outlive them.
bool TDateFormatParser::ReadFields(int index, std::string_view text, TDateFields& fields) {
    EnsureBuilt();
    fields = TDateFields();
    TDateGroups groups;
    if (index < 0 || !FDetector.Match(static_cast<size_t>(index), text, groups))
        return false;
    const std::vector<TDatePart>& parts = FLayouts[index].Parts;
    // Bounded by both the group count and the part list, so a mismatch between pattern and part
    // list cannot read past either one.
    for (size_t i = 1; i <= groups.Count && i <= parts.size(); ++i) {
        const std::string_view group = groups[i];
        switch (parts[i - 1]) {
        case TDatePart::Year4:
            fields.Year = group;
            break;
        case TDatePart::Year2:
            fields.Year = group;
            fields.TwoDigitYear = true;
            break;
        case TDatePart::Century:
            fields.Century = group;
            break;
        case TDatePart::Month:
            fields.Month = group;
            break;
        case TDatePart::MonthName:
            fields.MonthName = group;
            break;
        case TDatePart::Day:
            fields.Day = group;
            break;
        case TDatePart::Hour:
            fields.Hour = group;
            break;
        case TDatePart::Minute:
            fields.Minute = group;
            break;
        case TDatePart::Second:
            fields.Second = group;
            break;
        case TDatePart::Fraction:
            fields.Fraction = group;
            break;
        case TDatePart::DayHalf:
            fields.DayHalf = group;
            break;
        case TDatePart::ZoneHour:
            fields.ZoneHour = group;
            // The sign is the character just before the hour group. The pointer test keeps the
            // read inside text.
            if (group.data() && group.data() > text.data() && group.data()[-1] == '-')
                fields.ZoneSign = '-';
            break;
        case TDatePart::ZoneMinute:
            fields.ZoneMinute = group;
            break;
        case TDatePart::None:
            break;
        }
    }
    return true;
}

bool TDateFormatParser::ReadNumbers(const TDateFields& fields, TDateTimeParts& parts) const {
    parts = TDateTimeParts();
    // An empty field counts as read and keeps the part's default.
    const auto read = [](std::string_view text, int& value) { return text.empty() || ToInt(text, value); };
    if (!read(fields.Year, parts.Year) || !read(fields.Month, parts.Month) || !read(fields.Day, parts.Day) ||
        !read(fields.Hour, parts.Hour) || !read(fields.Minute, parts.Minute) ||
        !read(fields.Second, parts.Second))
        return false;
    // The century defaults to 20 when no century group matched: "24" gives 2024, and century "19"
    // with year "99" gives 1999.
    if (fields.TwoDigitYear) {
        int century = 20;
        if (!read(fields.Century, century))
            return false;
        parts.Year += century * 100;
    }
    // A month name replaces the numeric month. If the translator returns 0 for it, the name is
    // unknown and reading fails.
    if (!fields.MonthName.empty() && (parts.Month = FTranslator->MonthNumber(fields.MonthName)) == 0)
        return false;
    // DayHalves()[1] is passed as the PM word and [0] as the AM word.
    if (!fields.Hour.empty())
        parts.Hour = ApplyDayHalf(parts.Hour, fields.DayHalf, FTranslator->DayHalves()[1],
                                  FTranslator->DayHalves()[0]);
    parts.Millisecond = FractionToMilliseconds(fields.Fraction);
    return true;
}

TDateTimeParts TDateFormatParser::ParseDateTime(std::string_view value, std::string_view layout) {
    EnsureBuilt();
    // The layout is tried as a detector name first, then as a spelling.
    int index = TDateFormatDetector::IndexOfLayout(layout);
    if (index < 0)
        index = TDateFormatDetector::IndexOfLayout(ResolveLayout(layout));
    TDateFields fields;
    // A text that does not match gives default parts with no error. Only a matched text with
    // impossible numbers throws, for example "2023-02-30" read as yyyy-mm-dd.
    if (!ReadFields(index, TrimView(value), fields))
        return TDateTimeParts();
    TDateTimeParts parts;
    if (!ReadNumbers(fields, parts) || !IsValid(parts))
        throw EConvertError(fmt::format("'{}' is not a valid date and time", value));
    return parts;
}

void TDateFormatParser::ApplyRegionalMonthNames() {
    if (!FResolved.Flags.MonthName)
        return;
    const int index = FResolved.Index;
    // Once a value of a layout held a regional month name, later values of that layout are
    // translated without being checked. Unknown layouts (index -1) are checked every time.
    if (index < 0 || !FMonthCache[index]) {
        if (!FTranslator->HasMonthName(FValue))
            return;
        if (index >= 0)
            FMonthCache[index] = 1;
    }
    FTranslator->TranslateMonths(FValue);
}

void TDateFormatParser::ApplyMonthNumbers() {
    if (FResolved.Flags.MonthName)
        FTranslator->MonthToNumber(FValue);
}

void TDateFormatParser::ApplyDayHalves() {
    const int index = FResolved.Index;
    // A mark is only set after the flag test passed, so a marked layout can skip both tests.
    if (index < 0 || !FDayHalfCache[index]) {
        if (!FResolved.Flags.DayHalf || !FTranslator->HasDayHalf(FValue))
            return;
        if (index >= 0)
            FDayHalfCache[index] = 1;
    }
    FTranslator->TranslateDayHalf(FValue);
}

void TDateFormatParser::ApplyISODate() {
    if (!FResolved.Flags.ISODate)
        return;
    // For example ISODate("2019-01-02T10:11:12Z") gives the inner text. Without the closing part
    // the value stays as it is.
    constexpr std::string_view opening = "ISODate(\"", closing = "\")";
    const size_t start = FindText(FValue, opening);
    if (start == std::string::npos)
        return;
    const size_t from = start + opening.size();
    const size_t end = FValue.find(closing, from);
    if (end != std::string::npos)
        FValue = FValue.substr(from, end - from);
}

void TDateFormatParser::ApplyTimeZone() {
    // Order matters: the numeric offset goes first, then a trailing GMT or UTC word, then the
    // blanks. For example "Wed Jan 02 2019 10:11:12 GMT+0100" loses "+0100", then " GMT".
    if (!FResolved.Flags.Zone && !FResolved.Flags.ISODate)
        return;
    RemoveTrailingZone(FValue);
    KeepTextBefore(FValue, "GMT");
    KeepTextBefore(FValue, "UTC");
    TrimInPlace(FValue);
}

void TDateFormatParser::ApplyDayName() {
    if (!FResolved.Flags.DayName)
        return;
    // Drops everything up to and including the first blank, so "Wed, 2019-01-02" becomes
    // "2019-01-02". A value with no blank is left alone.
    const size_t blank = FValue.find(' ');
    if (blank != std::string::npos)
        FValue = std::string(TrimView(std::string_view(FValue).substr(blank + 1)));
}

// ---- TSqliteDateFormatParser ------------------------------------------------------------------

void TSqliteDateFormatParser::InitConvertList(std::vector<std::string_view>& list) {
    // Every table layout is converted except the spreadsheet layouts and "yyyymm".
    for (const TDateLayout& layout : TDateFormatDetector::Layouts())
        if (!IsSpreadsheetLayout(layout.Name) && layout.Name != "yyyymm")
            list.push_back(layout.Name);
}

namespace {

// "yyyy-mm-dd", "yyyy-mm-dd hh24:mi:ss" and the same with a fraction of any number of digits.
bool IsIsoLayout(std::string_view layout) {
    // A fraction needs at least one 'f' and only 'f's: "yyyy-mm-dd hh24:mi:ss.fff" passes, while
    // "...ss." and "...ss.fx" do not.
    static constexpr std::string_view Date = "yyyy-mm-dd", DateTime = "yyyy-mm-dd hh24:mi:ss";
    if (layout == Date || layout == DateTime)
        return true;
    if (!layout.starts_with(DateTime) || layout.size() < DateTime.size() + 2 ||
        layout[DateTime.size()] != '.')
        return false;
    return layout.find_first_not_of('f', DateTime.size() + 1) == std::string_view::npos;
}

// SQLite's own text of a date or a time stamp, as database readers give them: "yyyy-mm-dd",
// "yyyy-mm-dd hh:nn:ss" or the same with a fraction of one to nine digits.
bool IsSqliteDateText(std::string_view text) {
    static constexpr std::string_view Pattern = "dddd-dd-dd dd:dd:dd";
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // A ten-character text is a date only; anything else needs the 19-character stamp at its
    // start.
    const size_t length = text.size() == 10 ? 10 : Pattern.size();
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (Pattern[i] == 'd' ? !digit(text[i]) : text[i] != Pattern[i])
            return false;
    std::string_view fraction = text.substr(length);
    if (fraction.empty())
        return true;
    // After a date only nothing may follow. After a stamp, a '.' and 1 to 9 digits may follow, so
    // "2019-01-02 03:04:05.123" passes and "2019-01-02T03:04:05" does not.
    if (length == 10 || fraction.size() < 2 || fraction.size() > 10 || fraction[0] != '.')
        return false;
    return std::all_of(fraction.begin() + 1, fraction.end(), digit);
}

} // namespace

void TSqliteDateFormatParser::ConvertValue() {
    // ISODate values are left unchanged here; AfterConvert only trims them.
    if (ResolvedLayout() == "ISODate")
        return;
    // Reading such a text in such a layout gives the same text back; most dates of a database
    // source take this way, so they are not taken apart and built again.
    if (IsIsoLayout(ResolvedLayout()) && IsSqliteDateText(WorkValue()))
        return;
    // Regional day halves and month names are translated in FValue before it is matched and read.
    ApplyDayHalves();
    ApplyRegionalMonthNames();
    TDateFields fields;
    TDateTimeParts numbers;
    // If the text does not match or its numbers do not read, the value is left as it is.
    if (!ReadFields(ResolvedIndex(), TrimView(WorkValue()), fields) || !ReadNumbers(fields, numbers))
        return;
    std::string& out = BuildBuffer();
    out.clear();
    // The year is copied as written, with "20" or the century group in front of a two-digit year.
    // The month is written from its number, so "02-Jan-19" read as dd-mon-yy gives "2019-01-02".
    if (!fields.Year.empty()) {
        if (fields.TwoDigitYear)
            out.append(fields.Century.empty() ? std::string_view("20") : fields.Century);
        out.append(fields.Year);
        if (!fields.Month.empty() || !fields.MonthName.empty()) {
            out += '-';
            AppendTwoDigits(out, numbers.Month);
            if (!fields.Day.empty()) {
                out += '-';
                AppendPadded(out, fields.Day);
            }
        }
    }
    // The hour is written from the number after the AM/PM change, so "3:05 PM" gives "15:05".
    // Minutes and seconds are copied and padded.
    if (!fields.Hour.empty()) {
        out += ' ';
        AppendTwoDigits(out, numbers.Hour);
        if (!fields.Minute.empty()) {
            out += ':';
            AppendPadded(out, fields.Minute);
            if (!fields.Second.empty()) {
                out += ':';
                AppendPadded(out, fields.Second);
                if (!fields.Fraction.empty()) {
                    out += '.';
                    out.append(fields.Fraction);
                }
            }
        }
        // The offset is part of the moment; SQLite reads "+hh:mm"/"-hh:mm" after the time.
        if (!fields.ZoneHour.empty()) {
            out += ' ';
            out += fields.ZoneSign;
            AppendPadded(out, fields.ZoneHour);
            out += ':';
            AppendPadded(out, fields.ZoneMinute.empty() ? std::string_view("00") : fields.ZoneMinute);
        }
    }
    // A value with only a time starts with a blank here; AfterConvert trims it.
    WorkValue().swap(out);
}

void TSqliteDateFormatParser::AfterConvert() {
    TrimInPlace(WorkValue());
}

// ---- TMsSqlDateFormatParser -------------------------------------------------------------------

namespace {

// Rebuilds a value that matched its layout from the groups g of the match (v is the whole value).
using TRearrange = void (*)(const TDateGroups& g, std::string_view v, std::string& out);

// The trimmed text after the end of the group. The group must be a non-null view into v. For
// "12/31/19 3:04 PM" and the group "19" it gives "3:04 PM".
std::string_view TextAfter(std::string_view v, std::string_view group) {
    return TrimView(v.substr(static_cast<size_t>(group.data() + group.size() - v.data())));
}

// The trimmed text from the first blank or tab on, or empty when there is none.
std::string_view TimePart(std::string_view v) {
    const size_t blank = v.find_first_of(" \t");
    return blank == std::string_view::npos ? std::string_view() : TrimView(v.substr(blank));
}

// The text before the first blank or tab, punctuation included, for example "Wed,".
std::string_view DayName(std::string_view v) {
    return v.substr(0, v.find_first_of(" \t"));
}

// For example century "20", year "19", month "1" and day "2" give "2019-01-02".
void YearMonthDay(std::string& out, std::string_view century, std::string_view year, std::string_view month,
                  std::string_view day) {
    out.append(century).append(year) += '-';
    AppendPadded(out, month);
    out += '-';
    AppendPadded(out, day);
}

// Dates written day, month, year: month-day-year with a full year, for SQL Server's default order.
void MonthDayCentury(std::string& out, std::string_view month, std::string_view day, std::string_view year) {
    AppendPadded(out, month);
    out += '-';
    AppendPadded(out, day);
    out.append("-20").append(year);
}

// The parts are not padded. An empty second gives "10:05".
void Clock(std::string& out, std::string_view hour, std::string_view minute, std::string_view second) {
    out.append(hour) += ':';
    out.append(minute);
    if (!second.empty())
        out.append(":").append(second);
}

// One row per layout, matched by the exact detector name. The same rows make up the SQL Server
// convert list, so each layout named here goes through ConvertValue.
struct TRearrangement {
    std::string_view Layout;
    TRearrange Rearrange;
};

// Groups are numbered as in the layout's pattern.
constexpr TRearrangement Rearrangements[] = {
    {"dd/mm/yyyy", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[3], g[2], g[1]); }},
    {"dd.mm.yyyy", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[3], g[2], g[1]); }},
    {"dd-mm-yyyy", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[3], g[2], g[1]); }},
    {"dd.mm.yyyy.", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[3], g[2], g[1]); }},
    {"yy.mm.dd", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[2], g[3], g[1]); }},
    {"yy/mm/dd", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[2], g[3], g[1]); }},
    {"dd/mm/yy", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[2], g[1], g[3]); }},
    {"dd.mm.yy", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[2], g[1], g[3]); }},
    {"dd-mm-yy", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[2], g[1], g[3]); }},
    {"mm/dd/yy", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[1], g[2], g[3]); }},
    {"mm-dd-yy", [](auto& g, auto, auto& out) { MonthDayCentury(out, g[1], g[2], g[3]); }},
    {"mm.dd.yyyy hh24.mi.ss",
     [](auto& g, auto, auto& out) {
         // Month, day and year keep their order with '/'. For example "12.31.2019 10.11.12" gives
         // "12/31/2019 10:11:12".
         out.append(g[1]).append("/").append(g[2]).append("/").append(g[3]) += ' ';
         Clock(out, g[4], g[5], g[6]);
     }},
    {"dd.mm.yyyy hh24:mi:ss",
     [](auto& g, auto v, auto& out) {
         // The date is reordered; the time is copied as written from the first blank on.
         YearMonthDay(out, "", g[3], g[2], g[1]);
         out.append(" ").append(TimePart(v));
     }},
    {"dd.mm.yyyy. hh24:mi:ss",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "", g[3], g[2], g[1]);
         out.append(" ").append(TimePart(v));
     }},
    {"dd/mm/yyyy hh24.mi",
     [](auto& g, auto, auto& out) {
         YearMonthDay(out, "", g[3], g[2], g[1]);
         out += ' ';
         // This layout has no seconds, so the clock stops at the minute.
         Clock(out, g[4], g[5], "");
     }},
    {"dd/mm/yyyy hh:mi:ss AM",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "", g[3], g[2], g[1]);
         out.append(" ").append(TimePart(v));
     }},
    {"dd-mm-yy hh24:mi",
     [](auto& g, auto v, auto& out) {
         // For example "31-12-19 10:11" gives "2019-12-31 10:11".
         YearMonthDay(out, "20", g[3], g[2], g[1]);
         out.append(" ").append(TimePart(v));
     }},
    {"mm/dd/yy hh:mi AM",
     [](auto& g, auto v, auto& out) {
         // Month first: "12/31/19 3:04 PM" gives "2019-12-31 3:04 PM". The day-half word stays in
         // the text for ApplyDayHalves.
         YearMonthDay(out, "20", g[3], g[1], g[2]);
         out.append(" ").append(TextAfter(v, g[3]));
     }},
    {"mm/dd/yy hh:mi:ss AM",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "20", g[3], g[1], g[2]);
         out.append(" ").append(TextAfter(v, g[3]));
     }},
    {"mm/dd/yy hh24:mi:ss",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "20", g[3], g[1], g[2]);
         out.append(" ").append(TextAfter(v, g[3]));
     }},
    {"yyyy_mm_dd_hh24:mi:ss",
     [](auto& g, auto, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out += ' ';
         Clock(out, g[4], g[5], g[6]);
     }},
    {"yyyy_mm_dd hh24:mi:ss",
     [](auto& g, auto, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out += ' ';
         Clock(out, g[4], g[5], g[6]);
     }},
    {"yyyy_mm_dd hh24_mi_ss",
     [](auto& g, auto, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out += ' ';
         Clock(out, g[4], g[5], g[6]);
     }},
    {"yyyy mm dd hh24:mi:ss",
     [](auto& g, auto, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out += ' ';
         Clock(out, g[4], g[5], g[6]);
     }},
    {"yyyymmddhh24miss",
     [](auto& g, auto, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out += ' ';
         // The time groups of the packed form are padded one by one, then joined with ':'.
         AppendPadded(out, g[4]);
         out += ':';
         AppendPadded(out, g[5]);
         out += ':';
         AppendPadded(out, g[6]);
     }},
    {"yyyymm", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[1], g[2], "01"); }},
    {"yyyy-mm", [](auto&, auto v, auto& out) { out.append(v).append("-01"); }},
    {"yyyy:mm:dd", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[1], g[2], g[3]); }},
    {"yyyy:mm:dd hh24:mi:ss",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out.append(" ").append(TimePart(v));
     }},
    {"yyyy:mm:dd hh24:mi:ssTZR",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out.append(" ").append(TimePart(v));
     }},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff",
     [](auto& g, auto, auto& out) {
         // The fraction digits are copied unchanged after the seconds.
         YearMonthDay(out, "", g[1], g[2], g[3]);
         out += ' ';
         Clock(out, g[4], g[5], g[6]);
         out.append(".").append(g[7]);
     }},
    {"yyyy/mm/dd AM hh:mi:ss",
     [](auto& g, auto, auto& out) {
         // The day half moves from group 4 to the end: "2019/01/02 PM 3:04:05" gives "2019/01/02
         // 3:04:05 PM".
         out.append(g[1]).append("/").append(g[2]).append("/").append(g[3]) += ' ';
         Clock(out, g[5], g[6], g[7]);
         out.append(" ").append(g[4]);
     }},
    {"dd mon yy", [](auto& g, auto, auto& out) { YearMonthDay(out, "20", g[3], g[2], g[1]); }},
    {"dd-mon-yy", [](auto& g, auto, auto& out) { YearMonthDay(out, "20", g[3], g[2], g[1]); }},
    {"dd mon yyyy", [](auto& g, auto, auto& out) { YearMonthDay(out, "", g[3], g[2], g[1]); }},
    {"dd mon yyyy hh24:mi:ss:fff",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "", g[3], g[2], g[1]);
         out.append(" ").append(TextAfter(v, g[3]));
     }},
    {"dy, dd mon yyyy",
     [](auto& g, auto v, auto& out) {
         // The day name stays in front for now. For example "Wed, 02 Jan 2019" gives "Wed,
         // 2019-Jan-02". AfterConvert then turns the month name into a number and ApplyDayName
         // drops "Wed,".
         out.append(DayName(v)) += ' ';
         YearMonthDay(out, "", g[3], g[2], g[1]);
     }},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     [](auto& g, auto v, auto& out) {
         out.append(DayName(v)) += ' ';
         YearMonthDay(out, "", g[3], g[2], g[1]);
         out.append(" ").append(TextAfter(v, g[3]));
     }},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     [](auto& g, auto v, auto& out) {
         out.append(DayName(v)) += ' ';
         YearMonthDay(out, "", g[3], g[1], g[2]);
         out += ' ';
         Clock(out, g[4], g[5], g[6]);
         // The text after group 7 is copied, and the time-zone step of AfterConvert cuts it down.
         out.append(" ").append(TextAfter(v, g[7]));
     }},
    // The zone is dropped here already, so the time-zone clean-up leaves this layout alone.
    {"dy mon dd hh24:mi:ss TZR yyyy",
     [](auto& g, auto v, auto& out) {
         out.append(DayName(v)) += ' ';
         YearMonthDay(out, "", g[8], g[1], g[2]);
         out += ' ';
         Clock(out, g[3], g[4], g[5]);
     }},
    // Year first: "02/Jan/2019" kept day-first would be read month-first by SQL Server.
    {"dd/mon/yyyy:hh24:mi:ss TZR",
     [](auto& g, auto v, auto& out) {
         YearMonthDay(out, "", g[3], g[2], g[1]);
         // substr(1) drops the ':' between the year and the hour. "02/Jan/2019:10:11:12 +0100"
         // gives "2019-Jan-02 10:11:12 +0100", and the offset is removed later because the layout
         // has TZR.
         out.append(" ").append(TextAfter(v, g[3]).substr(1));
     }},
    {"yyyy-mm-dd hh24:mi:ss UTC",
     [](auto& g, auto v, auto& out) {
         // Everything before group 7 is kept and trimmed; the tail from that group on is dropped.
         out.append(TrimView(v.substr(0, static_cast<size_t>(g[7].data() - v.data()))));
     }},
};

// Returns nullptr for a layout that has no row; ConvertValue then leaves the value alone.
const TRearrangement* FindRearrangement(std::string_view layout) {
    for (const TRearrangement& rearrangement : Rearrangements)
        if (rearrangement.Layout == layout)
            return &rearrangement;
    return nullptr;
}

} // namespace

std::string TMsSqlDateFormatParser::TranslateLayout(std::string_view layout) const {
    // Every 'f' in the name becomes 'n', so "yyyy-mm-dd-hh24.mi.ss.ffffff" is spelled
    // "yyyy-mm-dd-hh.mi.ss.nnnnnn".
    std::string spelling = ReplaceAll(layout, "hh24", "hh");
    std::replace(spelling.begin(), spelling.end(), 'f', 'n');
    return spelling;
}

void TMsSqlDateFormatParser::InitConvertList(std::vector<std::string_view>& list) {
    for (const TRearrangement& rearrangement : Rearrangements)
        list.push_back(rearrangement.Layout);
}

void TMsSqlDateFormatParser::ConvertValue() {
    const TRearrangement* rearrangement = FindRearrangement(ResolvedLayout());
    // The groups are views into WorkValue, so the result is built in the separate buffer and only
    // swapped in once the rearrangement is done.
    const std::string_view value = TrimView(WorkValue());
    TDateGroups groups;
    // A layout with no row, or a value that does not match, is left for AfterConvert alone.
    if (!rearrangement || !Detector().Match(static_cast<size_t>(ResolvedIndex()), value, groups))
        return;
    std::string& out = BuildBuffer();
    out.clear();
    rearrangement->Rearrange(groups, value, out);
    WorkValue().swap(out);
}

// Runs for every value, converted or not. Regional month names are translated before MonthToNumber
// reads them, and the ISODate wrapper is removed before the zone. The day name is dropped last,
// after the zone clean-up.
void TMsSqlDateFormatParser::AfterConvert() {
    ApplyRegionalMonthNames();
    ApplyMonthNumbers();
    ApplyDayHalves();
    ApplyISODate();
    if (ResolvedLayout() != "dy mon dd hh24:mi:ss TZR yyyy")
        ApplyTimeZone();
    ApplyDayName();
}

} // namespace zandolin
