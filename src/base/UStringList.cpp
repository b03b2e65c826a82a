/*
 * Implements the string list over one vector of strings, FItems, with FSorted deciding whether Add
 * and IndexOf use a binary search or a plain append and linear scan. Every comparison goes through
 * CompareStrings, so CaseSensitive governs searching, name lookup and sorting alike. Name=value
 * access splits each line at its first NameValueSeparator on demand, and nothing is cached. The
 * delimited forms are written through QuotedStr and read through ExtractQuoted, which undo each
 * other. Reading always goes through Add, so a sorted list's duplicate rule also applies to parsed
 * items.
 */
#include "base/UStringList.h"

#include "base/UStrUtil.h"

#include <algorithm>
#include <fmt/format.h>

namespace zandolin {

namespace {

// '\0' is excluded, so an embedded NUL counts as ordinary content: it neither forces quoting nor
// ends an unquoted item.
bool IsBlankOrControl(char c) {
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

// Wraps s in quote marks and doubles each mark inside: with '"', a"b becomes "a""b", which
// ExtractQuoted reads back as a"b.
std::string QuotedStr(std::string_view s, char quote) {
    std::string result(1, quote);
    for (char c : s) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

// Reads a quoted string starting at text[pos] (the opening mark); a doubled mark stands for one.
// Leaves pos after the closing mark, or at the end when the mark is never closed.
std::string ExtractQuoted(std::string_view text, size_t& pos, char quote) {
    std::string result;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == quote) {
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                result += quote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        result += text[pos++];
    }
    return result;
}

} // namespace

// Items go straight into FItems, bypassing Add; the new list is unsorted, so no duplicate rule
// applies.
TStringList::TStringList(std::initializer_list<std::string_view> items) {
    for (std::string_view item : items)
        FItems.emplace_back(item);
}

// allowEnd admits index == Count(), the append position that Insert needs; every other access
// needs an existing item.
void TStringList::CheckIndex(int index, bool allowEnd) const {
    const int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit)
        throw EStringListError(fmt::format("List index out of bounds ({})", index));
}

const std::string& TStringList::operator[](int index) const {
    CheckIndex(index);
    return FItems[index];
}

std::string& TStringList::operator[](int index) {
    CheckIndex(index);
    return FItems[index];
}

void TStringList::SetStrings(int index, std::string_view value) {
    CheckIndex(index);
    FItems[index] = value;
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    if (CaseSensitive)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareText(a, b);
}

// index receives value's position, or the position where it would be inserted to keep the order.
// With "a","c","e" and "d": mid 1 ("c" < "d") sets low 2, mid 2 ("e" > "d") sets high 1, so index
// is 2 and the result is false.
bool TStringList::FindSorted(std::string_view value, int& index) const {
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int cmp = CompareStrings(FItems[mid], value);
        if (cmp < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (cmp == 0) {
                found = true;
                // Under dupAccept the search keeps going left, so index ends at the first of
                // several equal items; otherwise low = mid together with high = mid - 1 ends the
                // loop at this match at once.
                if (Duplicates != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::Add(std::string_view value) {
    if (!FSorted) {
        FItems.emplace_back(value);
        return Count() - 1;
    }
    int index = 0;
    // In a sorted list a duplicate's existing index is returned under dupIgnore, raises under
    // dupError, and under dupAccept the new string goes before the equal run.
    if (FindSorted(value, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    FItems.emplace(FItems.begin() + index, value);
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    for (const std::string& item : other.FItems)
        Add(item);
}

void TStringList::Insert(int index, std::string_view value) {
    // Inserting at a chosen position would break a sorted list's order, so it raises instead.
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index, true);
    FItems.emplace(FItems.begin() + index, value);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[index1], FItems[index2]);
}

int TStringList::IndexOf(std::string_view value) const {
    // The binary search only works because the list is kept in CompareStrings order.
    if (FSorted) {
        int index = 0;
        return FindSorted(value, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[i], value) == 0)
            return i;
    return -1;
}

std::string TStringList::Names(int index) const {
    const std::string& line = (*this)[index];
    const size_t sep = line.find(NameValueSeparator);
    return sep == std::string::npos ? std::string() : line.substr(0, sep);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& line = (*this)[index];
    const size_t sep = line.find(NameValueSeparator);
    return sep == std::string::npos ? std::string() : line.substr(sep + 1);
}

void TStringList::SetValueFromIndex(int index, std::string_view value) {
    // An empty value removes the whole line, as in SetValue; a line without the separator has an
    // empty name, so setting x makes it "=x".
    if (value.empty()) {
        Delete(index);
        return;
    }
    const std::string name = Names(index);
    SetStrings(index, name + NameValueSeparator + std::string(value));
}

// Linear even in a sorted list, since lines are ordered by their whole text, not by name; the
// first match wins.
int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string_view line = FItems[i];
        const size_t sep = line.find(NameValueSeparator);
        if (sep != std::string_view::npos && CompareStrings(line.substr(0, sep), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    std::string line = std::string(name) + NameValueSeparator + std::string(value);
    // Only a new name goes through Add; an existing line is replaced in place, skipping the sorted
    // position and duplicate checks.
    if (index < 0)
        Add(line);
    else
        FItems[index] = std::move(line);
}

std::string TStringList::Text() const {
    // Reserve the exact final size: each item plus two bytes for "\r\n".
    size_t size = 0;
    for (const std::string& item : FItems)
        size += item.size() + 2;
    std::string result;
    result.reserve(size);
    for (const std::string& item : FItems) {
        result += item;
        result += "\r\n";
    }
    return result;
}

// A "\r\n" pair, a lone "\r" or a lone "\n" each end one line, so "a\n\nb" yields "a", "" and "b";
// a final line break adds no empty line, and empty text gives an empty list.
void TStringList::SetText(std::string_view text) {
    Clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        Add(text.substr(start, end - start));
        start = end;
        // Consume the break just found, taking the '\n' of a "\r\n" pair with it so the pair ends
        // only one line.
        if (start < text.size() && text[start] == '\r')
            ++start;
        if (start < text.size() && text[start] == '\n' && (start == end || text[start - 1] == '\r'))
            ++start;
    }
}

std::string TStringList::DelimitedText() const {
    // A single empty item would otherwise give empty text, which reads back as no items; two quote
    // marks read back as one empty item.
    if (Count() == 1 && FItems[0].empty())
        return std::string(2, QuoteChar);
    std::string result;
    for (const std::string& item : FItems) {
        // An item is quoted when it holds the quote mark or the delimiter, or, unless
        // StrictDelimiter, any blank or control character, since the reader splits on those.
        const bool needsQuotes = std::any_of(item.begin(), item.end(), [this](char c) {
            return c == QuoteChar || c == Delimiter || (!StrictDelimiter && IsBlankOrControl(c));
        });
        result += needsQuotes ? QuotedStr(item, QuoteChar) : item;
        result += Delimiter;
    }
    // Drop the delimiter written after the last item.
    if (!result.empty())
        result.pop_back();
    return result;
}

// Unless StrictDelimiter, blanks and control characters also separate items and are skipped around
// them, so "a b, c" gives "a", "b" and "c"; two delimiters in a row give an empty item.
void TStringList::SetDelimitedText(std::string_view text) {
    Clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (!StrictDelimiter && pos < text.size() && IsBlankOrControl(text[pos]))
            ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        if (text[pos] == QuoteChar) {
            Add(ExtractQuoted(text, pos, QuoteChar));
        } else {
            const size_t start = pos;
            while (pos < text.size() && text[pos] != Delimiter &&
                   (StrictDelimiter || !IsBlankOrControl(text[pos])))
                ++pos;
            Add(text.substr(start, pos - start));
        }
        skipBlanks();
        if (pos < text.size() && text[pos] == Delimiter) {
            // A delimiter as the very last character gives a trailing empty item: "a," yields "a"
            // and "".
            if (pos + 1 == text.size())
                Add("");
            ++pos;
            skipBlanks();
        }
    }
}

std::string TStringList::CommaText() const {
    // A fresh list has the default ',', '"' and non-strict settings, so this list's own Delimiter,
    // QuoteChar and StrictDelimiter never affect the comma form.
    TStringList comma;
    comma.FItems = FItems;
    return comma.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
    TStringList comma;
    comma.SetDelimitedText(text);
    Clear();
    // Re-adding through Add applies this list's sorted order and duplicate rule to the parsed
    // items.
    for (std::string& item : comma.FItems)
        Add(item);
}

void TStringList::SetSorted(bool value) {
    // Sorting removes no duplicates, so a list made sorted can hold equal items whatever
    // Duplicates says.
    if (value && !FSorted)
        Sort();
    FSorted = value;
}

void TStringList::Sort() {
    // stable_sort keeps equal items, such as the same text in another case, in their previous
    // order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
}

} // namespace zandolin
