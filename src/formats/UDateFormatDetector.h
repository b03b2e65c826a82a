#pragma once
// Recognises the layout of a date, time or date-time text ("yyyy-mm-dd hh24:mi:ss", "dd/mm/yyyy" ...)
// from an ordered table of regular expressions: the first pattern that matches names the layout.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

struct pcre2_real_match_data_8;

namespace zandolin {

// One row of the layout table: the pattern and the name of the layout it recognises.
struct TDateLayout {
    std::string_view Pattern;
    std::string_view Name;
};

// The capture groups of one successful match, numbered from 1 as in the pattern. A group that did
// not take part is an empty view with a null data pointer. Views point into the matched text.
struct TDateGroups {
    static constexpr std::size_t MaxGroups = 16;
    std::array<std::string_view, MaxGroups + 1> Group{};
    std::size_t Count = 0; // highest group number of the pattern

    std::string_view operator[](std::size_t number) const {
        return number <= Count ? Group[number] : std::string_view();
    }
};

class TDateFormatDetector {
public:
    static constexpr std::string_view CannotDetect = "Cannot Detect";

    TDateFormatDetector();
    ~TDateFormatDetector();
    TDateFormatDetector(const TDateFormatDetector&) = delete;
    TDateFormatDetector& operator=(const TDateFormatDetector&) = delete;

    // The layout name of the value, or "Cannot Detect". Blanks around the value, letter case and one
    // level of enclosing double and then single quotes do not matter.
    std::string_view Detect(std::string_view value);

    // The layout table in the order it is tried.
    static std::span<const TDateLayout> Layouts();
    // The position of a layout name in the table (exact spelling), or -1.
    static int IndexOfLayout(std::string_view name);

    // Matches the whole text against the pattern of layout `index` (letter case ignored) and fills
    // the groups on success. The groups stay valid while the text does.
    bool Match(std::size_t index, std::string_view text, TDateGroups& groups);

private:
    bool Matches(std::size_t index, std::string_view text);
    std::string_view Prepare(std::string_view value);

    pcre2_real_match_data_8* FMatchData;
    // Reused for dequoting, so detection does not allocate per value.
    std::string FPrepared;
    std::string FScratch;
};

} // namespace zandolin
