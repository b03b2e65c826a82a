#pragma once
// The name=value string list used all over the program: table descriptions, maps, option lists.
// Behaves like the classic string list that the stored formats (comma texts, name=value lines) came from.

#include "base/UException.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = std::vector<std::string>::iterator;

    TStringList() = default;
    TStringList(std::initializer_list<std::string_view> items);

    // Separators of the delimited and name=value forms; case rule of every name and string search.
    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    char NameValueSeparator = '=';
    bool CaseSensitive = false;

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const std::string& operator[](int index) const;
    std::string& operator[](int index);
    const std::string& Strings(int index) const { return (*this)[index]; }
    void SetStrings(int index, std::string_view value);

    // Returns the index of the new string; in a sorted list its sorted position (or the existing
    // string's index under dupIgnore).
    int Add(std::string_view value);
    void AddStrings(const TStringList& other);
    void Insert(int index, std::string_view value);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Exchange(int index1, int index2);

    int IndexOf(std::string_view value) const;
    bool Contains(std::string_view value) const { return IndexOf(value) >= 0; }

    // Name=value access. A line without the separator has an empty name and an empty value.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, std::string_view value);
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // An empty value deletes the entry.
    void SetValue(std::string_view name, std::string_view value);

    // Every line followed by "\r\n"; SetText splits on "\r\n", "\n" or "\r".
    std::string Text() const;
    void SetText(std::string_view text);

    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with ',' and '"', blanks and control characters acting as delimiters too.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates = dupIgnore;
    void Sort();

    const std::vector<std::string>& Items() const { return FItems; }
    const_iterator begin() const { return FItems.begin(); }
    const_iterator end() const { return FItems.end(); }
    iterator begin() { return FItems.begin(); }
    iterator end() { return FItems.end(); }

    bool operator==(const TStringList& other) const { return FItems == other.FItems; }

private:
    int CompareStrings(std::string_view a, std::string_view b) const;
    bool FindSorted(std::string_view value, int& index) const;
    void CheckIndex(int index, bool allowEnd = false) const;

    std::vector<std::string> FItems;
    bool FSorted = false;
};

} // namespace zandolin
