/*
 * Tests a translator that turns regional month names and day-half words into English words or
 * numbers. One instance is German, built from explicit name lists; another is built by default
 * from the environment's locale. The Translated helper applies one of the translator's in-place
 * const operations to a copy of the text and returns it, so each check reads as input and expected
 * output. The cases cover matching in any letter case, month words before or after the day, empty
 * day-half words, and names read under LC_ALL=C.
 */
#include "formats/UDateLocaleTranslator.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace zandolin {
namespace {

// The day-half pair is empty on purpose, so the test at the end of RegionalDayHalvesBecomeAmAndPm
// can check that empty words match no text.
TDateLocaleTranslator German() {
    // German regional settings have no words for the halves of the day.
    return TDateLocaleTranslator(
        {"", ""}, {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"});
}

// The text is taken by value, so the caller's literal stays as it is; operation must be a const
// member that edits a std::string in place.
std::string Translated(const TDateLocaleTranslator& translator, std::string text,
                       void (TDateLocaleTranslator::*operation)(std::string&) const) {
    (translator.*operation)(text);
    return text;
}

TEST(TDateLocaleTranslator, RegionalMonthNamesBecomeEnglishAndNumbers) {
    const TDateLocaleTranslator german = German();
    EXPECT_TRUE(german.HasMonthName("02 Mär 2019"));
    EXPECT_TRUE(german.HasMonthName("02 DEZ 2019"));
    EXPECT_FALSE(german.HasMonthName("02.03.2019"));
    // The regional word becomes the English abbreviation, and the whole text comes back
    // lower-cased: "Mär" gives "mar".
    EXPECT_EQ(Translated(german, "02 Mär 2019", &TDateLocaleTranslator::TranslateMonths), "02 mar 2019");
    EXPECT_EQ(Translated(german, "Okt 02, 2019", &TDateLocaleTranslator::TranslateMonths), "oct 02, 2019");
    // Months become their plain number with no zero padding ("DEZ" gives "12", "Jan" gives "1"),
    // and other words such as "Tue" are lower-cased too.
    EXPECT_EQ(Translated(german, "02 DEZ 2019", &TDateLocaleTranslator::MonthToNumber), "02 12 2019");
    EXPECT_EQ(Translated(german, "Tue, 2019-Jan-01", &TDateLocaleTranslator::MonthToNumber),
              "tue, 2019-1-01");
}

TEST(TDateLocaleTranslator, MonthNumberOfAWord) {
    const TDateLocaleTranslator german = German();
    // Regional and English words, short or full, in any case, map to 1..12, so "Mai" and "May"
    // both give 5 and "sept" gives 9; an unknown word and the empty word give 0.
    const struct {
        std::string Word;
        int Number;
    } cases[] = {{"Jan", 1}, {"JANUARY", 1}, {"sept", 9},      {"Mär", 3}, {"Mai", 5},
                 {"May", 5}, {"Dez", 12},    {"december", 12}, {"foo", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(german.MonthNumber(c.Word), c.Number) << c.Word;
}

TEST(TDateLocaleTranslator, RegionalDayHalvesBecomeAmAndPm) {
    const TDateLocaleTranslator translator({"vorm.", "nachm."}, {});
    EXPECT_TRUE(translator.HasDayHalf("10:11 nachm."));
    EXPECT_EQ(Translated(translator, "10:11 nachm.", &TDateLocaleTranslator::TranslateDayHalf), "10:11 PM");
    EXPECT_EQ(Translated(translator, "10:11 VORM.", &TDateLocaleTranslator::TranslateDayHalf), "10:11 AM");
    // Empty regional words match nothing rather than everything.
    EXPECT_FALSE(German().HasDayHalf("10:11 PM"));
    EXPECT_EQ(Translated(German(), "10:11", &TDateLocaleTranslator::TranslateDayHalf), "10:11");
}

TEST(TDateLocaleTranslator, ReadsTheNamesOfTheEnvironmentsLocale) {
    const char* previous = std::getenv("LC_ALL");
    // The value is copied before setenv, because a later setenv may overwrite the string that
    // getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("LC_ALL", "C", 1);
    // LC_ALL is restored right after construction and before any check, which relies on the names
    // being read here rather than later.
    const TDateLocaleTranslator translator;
    if (previous)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // Under the C locale the names are the English abbreviations "Jan".."Dec" and "AM"/"PM".
    EXPECT_EQ(translator.MonthNames()[0], "Jan");
    EXPECT_EQ(translator.MonthNames()[11], "Dec");
    EXPECT_EQ(translator.DayHalves()[0], "AM");
    EXPECT_EQ(translator.DayHalves()[1], "PM");
}

} // namespace
} // namespace zandolin
