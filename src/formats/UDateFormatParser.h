#pragma once
// Turns source date and time texts into forms the target database accepts: offers the detector's
// layouts under the database's own spelling, detects the layout of a sample column, normalises
// single values for the record loop, and reads a value into its date and time fields.
//
// The base class is database-neutral; each database has a subclass, created by name through the
// class registry ("DateFormatParser" role). Subclasses rearrange values in ConvertValue and
// AfterConvert and spell layouts in TranslateLayout; everything else is shared.

#include "base/UObject.h"
#include "formats/UDateFormatDetector.h"
#include "formats/UDateLocaleTranslator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zandolin {

// A calendar date and time of day; a fraction of a second is kept to the millisecond.
struct TDateTimeParts {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    bool operator==(const TDateTimeParts&) const = default;
};

// "yyyy-mm-dd hh:mi:ss.zzz", for messages and test output.
std::string ToString(const TDateTimeParts& parts);

// What a pattern group of a layout holds.
enum class TDatePart : uint8_t {
    None,
    Year4,
    Year2,
    Century, // the "19"/"20" before a two-digit year
    Month,
    MonthName,
    Day,
    Hour,
    Minute,
    Second,
    Fraction,
    DayHalf,
    ZoneHour,
    ZoneMinute,
};

// The texts of the fields found in one value (views into that value; empty when absent).
struct TDateFields {
    std::string_view Year, Century, Month, MonthName, Day, Hour, Minute, Second, Fraction, DayHalf, ZoneHour,
        ZoneMinute;
    bool TwoDigitYear = false;
    char ZoneSign = '+';
};

// The sample rows of a source: each row a list of texts in column order.
using TSampleRows = std::vector<std::vector<std::string>>;

class TDateFormatParser : public TObject {
    ZANDOLIN_CLASS(TDateFormatParser)
public:
    static constexpr std::string_view AutoDetect = "Auto Detect";
    static constexpr std::string_view DetectPerRecord = "detect per record";

    TDateFormatParser();
    // With given regional names instead of the user's.
    explicit TDateFormatParser(std::unique_ptr<TDateLocaleTranslator> translator);
    ~TDateFormatParser() override;

    // "Auto Detect" followed by the database spellings of all layouts, in detector order.
    const std::vector<std::string>& LayoutChoices();
    std::string DefaultLayout() const;
    // Clears the layout caches, then the detector's answer (a detector layout name or "Cannot Detect").
    std::string_view Detect(std::string_view value);
    virtual std::string DetectValueLayout(std::string_view value);
    // The database spelling of the layout that the last usable text of the column shows (texts
    // that are empty or "N/A" are skipped); the default layout when nothing can be detected.
    std::string DetectColumnLayout(const TSampleRows& rows, size_t column);
    // The detector's answer for the last non-empty text of the column, not translated;
    // "CANNOT DETECT" when the column has no text.
    std::string DetectColumnLayoutRaw(const TSampleRows& rows, size_t column);
    // The detector layout that a requested layout stands for (a database spelling, letter case
    // ignored, or a detector layout name); the request itself when it names no layout.
    std::string ResolveLayout(std::string_view layout);

    // The text to write for the value, by a database spelling, a detector layout name or
    // "detect per record". Never fails: a value that does not fit its layout is written as it is.
    // The result stays valid until the next call; the record loop calls this for every value.
    const std::string& Normalize(std::string_view value, std::string_view layout);

    // The date and time of a value in a detector layout; 1 January 1900 when the value does not fit
    // the layout. Raises EConvertError for impossible fields (30 February, hour 25).
    TDateTimeParts ParseDateTime(std::string_view value, std::string_view layout);

    // Forgets which layouts were found to carry regional month and day-half words.
    void ClearLayoutCaches();

    virtual std::string TranslateLayout(std::string_view layout) const;
    virtual std::string MapLayoutName(std::string_view name) const;

protected:
    // The detector layouts whose values this database needs rearranged.
    virtual void InitConvertList(std::vector<std::string_view>& list);
    // Rearranges WorkValue() for ResolvedIndex() (only called for layouts in the convert list).
    virtual void ConvertValue();
    // Final clean-up of WorkValue(), called for every non-empty value.
    virtual void AfterConvert();

    // The state of the normalisation under way.
    std::string& WorkValue() { return FValue; }
    std::string_view ResolvedLayout() const { return FResolved.Name; }
    int ResolvedIndex() const { return FResolved.Index; }
    TDateLocaleTranslator& Translator() { return *FTranslator; }
    TDateFormatDetector& Detector() { return FDetector; }

    // Matches the text against the pattern of detector layout `index` and reads its fields.
    bool ReadFields(int index, std::string_view text, TDateFields& fields);
    // The fields as numbers; false when a month name is not known.
    bool ReadNumbers(const TDateFields& fields, TDateTimeParts& parts) const;
    // Scratch text for subclasses that build a new value (swap it with WorkValue()).
    std::string& BuildBuffer() { return FBuild; }

    // Clean-up steps on WorkValue() for the resolved layout.
    void ApplyRegionalMonthNames();
    void ApplyMonthNumbers();
    void ApplyDayHalves();
    void ApplyISODate();
    void ApplyTimeZone();
    void ApplyDayName();

private:
    struct TLayoutFlags {
        bool MonthName = false;
        bool DayHalf = false;
        bool Zone = false;
        bool ISODate = false;
        bool DayName = false;
    };
    struct TLayoutInfo {
        std::string_view Name;
        std::string Spelling;
        std::vector<TDatePart> Parts; // by group number - 1
        TLayoutFlags Flags;
        bool Converts = false;
    };
    struct TResolved {
        int Index = -1;
        std::string Name;
        TLayoutFlags Flags;
    };

    void EnsureBuilt();
    void BuildTables();
    void Resolve(std::string_view layout, std::string_view value);
    bool ConvertSpreadsheetValue();
    static TLayoutFlags FlagsOf(std::string_view layout);
    static std::vector<TDatePart> PartsOf(std::string_view pattern, const TLayoutFlags& flags);

    TDateFormatDetector FDetector;
    std::unique_ptr<TDateLocaleTranslator> FTranslator;
    bool FBuilt = false;
    std::vector<TLayoutInfo> FLayouts;               // in detector order
    std::unordered_map<std::string, int> FSpellings; // lower-case spelling -> layout index
    std::vector<std::string> FLayoutChoices;
    std::vector<char> FMonthCache, FDayHalfCache; // by layout index
    std::string FDecimalSeparator;                // regional, for spreadsheet numbers
    std::string FRequested;                       // the last requested layout, and what it resolved to
    bool FRequestedValid = false;
    TResolved FResolved;
    std::string FValue;
    std::string FBuild;
};

// SQL Server: layouts are shown with "hh" for "hh24" and "n" for each fraction digit; values of
// foreign layouts are rearranged into forms SQL Server reads.
class TMsSqlDateFormatParser : public TDateFormatParser {
    ZANDOLIN_CLASS(TMsSqlDateFormatParser)
public:
    using TDateFormatParser::TDateFormatParser;
    std::string TranslateLayout(std::string_view layout) const override;

protected:
    void InitConvertList(std::vector<std::string_view>& list) override;
    void ConvertValue() override;
    void AfterConvert() override;
};

// SQLite: every recognised value is rebuilt as yyyy-mm-dd hh:mi:ss[.fraction][ +hh:mi], the text
// form SQLite's date and time functions read.
class TSqliteDateFormatParser : public TDateFormatParser {
    ZANDOLIN_CLASS(TSqliteDateFormatParser)
public:
    using TDateFormatParser::TDateFormatParser;

protected:
    void InitConvertList(std::vector<std::string_view>& list) override;
    void ConvertValue() override;
    void AfterConvert() override;
};

} // namespace zandolin
