#pragma once
// The user's regional names of the months and of the two halves of the day, and their translation
// into the English abbreviations and the AM/PM words that the date layouts are written with.

#include <array>
#include <string>
#include <string_view>

namespace zandolin {

class TDateLocaleTranslator {
public:
    static constexpr std::array<std::string_view, 12> EnglishMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

    // The names of the user's regional settings (the time category of the environment's locale).
    TDateLocaleTranslator();
    // Given names: the words for AM and PM, and the month abbreviations January to December.
    TDateLocaleTranslator(std::array<std::string, 2> dayHalves, std::array<std::string, 12> months);

    const std::array<std::string, 2>& DayHalves() const { return FDayHalves; }
    const std::array<std::string, 12>& MonthNames() const { return FMonths; }

    // Regional words are found regardless of ASCII letter case; an empty regional word never matches.
    bool HasDayHalf(std::string_view text) const;
    // The first regional AM word becomes "AM", then the first regional PM word "PM".
    void TranslateDayHalf(std::string& text) const;
    bool HasMonthName(std::string_view text) const;
    // For each month in order, its first regional abbreviation becomes the English one.
    void TranslateMonths(std::string& text) const;
    // TranslateMonths, then the whole text in lower case with, for each month in order, the first
    // English abbreviation replaced by the month's number ("02 jan 2019" gives "02 1 2019").
    void MonthToNumber(std::string& text) const;
    // The number (1 to 12) of a month word, regional or English, abbreviated or not ("Sept",
    // "January"); 0 when the word names no month.
    int MonthNumber(std::string_view word) const;

private:
    std::array<std::string, 2> FDayHalves;
    std::array<std::string, 12> FMonths;
};

} // namespace zandolin
