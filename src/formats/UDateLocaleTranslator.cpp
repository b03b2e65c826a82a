/*
 * Reads the regional month abbreviations and AM/PM words from the time category of the
 * environment's locale, or takes them as given, then finds them in date texts or replaces them
 * with the English words the layouts use. The names are read once in the constructor. Every later
 * call only searches or edits the caller's text, through FindText.
 */
#include "formats/UDateLocaleTranslator.h"

#include "base/UStrUtil.h"

#include <langinfo.h>
#include <locale.h>

namespace zandolin {
namespace {

constexpr std::array<std::string_view, 2> EnglishDayHalves = {"AM", "PM"};

// Position of a regional word in the text; empty words are never found.
size_t FindWord(std::string_view text, std::string_view word) {
    return word.empty() ? std::string_view::npos : FindText(text, word);
}

bool ReplaceFirst(std::string& text, std::string_view word, std::string_view replacement) {
    const size_t at = FindWord(text, word);
    if (at == std::string_view::npos)
        return false;
    text.replace(at, word.size(), replacement);
    return true;
}

// Reads the names without changing the process-wide locale.
class TRegionalTimeNames {
public:
    // An empty locale name takes the environment's time settings. When that locale cannot be
    // opened, the "C" locale is used instead, so its English names apply.
    TRegionalTimeNames() : FLocale(newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        if (FLocale == static_cast<locale_t>(0))
            FLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }
    ~TRegionalTimeNames() { freelocale(FLocale); }
    TRegionalTimeNames(const TRegionalTimeNames&) = delete;
    TRegionalTimeNames& operator=(const TRegionalTimeNames&) = delete;

    // nl_langinfo_l returns a pointer owned by the locale. Building a std::string copies it before
    // the destructor frees the locale.
    std::string Item(nl_item item) const { return nl_langinfo_l(item, FLocale); }

private:
    locale_t FLocale;
};

} // namespace

TDateLocaleTranslator::TDateLocaleTranslator() {
    const TRegionalTimeNames names;
    FDayHalves = {names.Item(AM_STR), names.Item(PM_STR)};
    // The abbreviated names January to December are read by offset from ABMON_1, so FMonths[0] is
    // January and FMonths[11] is December.
    for (size_t i = 0; i < FMonths.size(); ++i)
        FMonths[i] = names.Item(static_cast<nl_item>(ABMON_1 + i));
}

TDateLocaleTranslator::TDateLocaleTranslator(std::array<std::string, 2> dayHalves,
                                             std::array<std::string, 12> months)
    : FDayHalves(std::move(dayHalves)), FMonths(std::move(months)) {}

bool TDateLocaleTranslator::HasDayHalf(std::string_view text) const {
    for (const std::string& word : FDayHalves)
        if (FindWord(text, word) != std::string_view::npos)
            return true;
    return false;
}

void TDateLocaleTranslator::TranslateDayHalf(std::string& text) const {
    // AM is replaced before PM, and only the first hit of each word. A text holding the AM word
    // twice keeps its second copy.
    for (size_t i = 0; i < FDayHalves.size(); ++i)
        ReplaceFirst(text, FDayHalves[i], EnglishDayHalves[i]);
}

bool TDateLocaleTranslator::HasMonthName(std::string_view text) const {
    for (const std::string& month : FMonths)
        if (FindWord(text, month) != std::string_view::npos)
            return true;
    return false;
}

void TDateLocaleTranslator::TranslateMonths(std::string& text) const {
    for (size_t i = 0; i < FMonths.size(); ++i)
        ReplaceFirst(text, FMonths[i], EnglishMonths[i]);
}

void TDateLocaleTranslator::MonthToNumber(std::string& text) const {
    TranslateMonths(text);
    // Only ASCII capitals are lowered, so English abbreviations in any case ("JAN", "Jan") match
    // the lower-case list below. Regional non-ASCII letters keep their case.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Numbers are written without a leading zero: "15 oct 2020" gives "15 10 2020".
    for (size_t i = 0; i < EnglishMonths.size(); ++i)
        ReplaceFirst(text, EnglishMonths[i], std::to_string(i + 1));
}

// Regional names are tried before English ones, and a month matches when its abbreviation occurs
// anywhere in the word. "Sept" holds "sep" and gives 9.
int TDateLocaleTranslator::MonthNumber(std::string_view word) const {
    for (size_t i = 0; i < FMonths.size(); ++i)
        if (FindWord(word, FMonths[i]) != std::string_view::npos)
            return static_cast<int>(i + 1);
    for (size_t i = 0; i < EnglishMonths.size(); ++i)
        if (FindText(word, EnglishMonths[i]) != std::string_view::npos)
            return static_cast<int>(i + 1);
    return 0;
}

} // namespace zandolin
