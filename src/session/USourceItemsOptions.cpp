#include "session/USourceItemsOptions.h"

#include "base/UException.h"
#include "base/UMyIniFile.h"
#include "base/UStrUtil.h"
#include "session/UItemMapItem.h"

#include <array>

namespace zandolin {

namespace {

// Keys that older session files kept the names in, tried in this order.
constexpr std::array<std::string_view, 3> LegacyListKeys = {"SelectedItems", "Tables", "Collections"};

bool IsQuoteMark(char c) {
    return c == '"' || c == '\'';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether every quoted name of the list closes and is followed by a separator or the end: a value
// written by hand ("Order Details" or "a b","c"), as opposed to one that WriteListValue wrapped in
// one more pair of quotation marks, which reads well only once that pair is dropped.
bool IsWellQuotedList(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '"') {
            ++pos;
            continue;
        }
        for (++pos;; pos += 2) {
            pos = text.find('"', pos);
            if (pos == std::string_view::npos)
                return false;
            if (pos + 1 >= text.size() || text[pos + 1] != '"')
                break;
        }
        ++pos;
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] != ',')
            return false;
    }
    return true;
}

} // namespace

std::string ReadListValue(const TMyIniFile& ini, std::string_view section, std::string_view key) {
    const std::string raw = ini.ReadRawValue(section, key).value_or("");
    return IsWellQuotedList(raw) ? raw : ini.ReadString(section, key, "");
}

void WriteListValue(std::string_view fileName, std::string_view section, std::string_view key,
                    std::string_view value) {
    const bool wouldLoseQuotes =
        value.size() >= 2 && IsQuoteMark(value.front()) && value.back() == value.front();
    TMyIniFile ini{std::string(fileName)};
    ini.WriteString(section, key, wouldLoseQuotes ? "\"" + std::string(value) + "\"" : std::string(value));
}

void TSourceItemsOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    WriteListValue(fileName, section, "SelectedItems", SelectedItems.CommaText());
}

void TSourceItemsOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    for (std::string_view key : LegacyListKeys) {
        const std::string value = ReadListValue(ini, section, key);
        if (!value.empty()) {
            SelectedItems.SetCommaText(value);
            return;
        }
    }
    SelectedItems.Clear();
    const std::string maps = ini.ReadString(section, "TableMaps", "");
    // Nothing to read would make a run that converts nothing and says it succeeded.
    if (Trim(maps).empty())
        throw EItemMapError("The session names no tables: give SelectedItems or TableMaps in its [" +
                            std::string(section) + "] section.");
    for (const TItemMapItem& item : ReadTableMaps(maps, 2))
        if (item.Include)
            SelectedItems.Add(item.SourceName);
}

bool TSourceItemsOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSourceItemsOptions*>(&other);
    return same && SelectedItems == same->SelectedItems;
}

} // namespace zandolin
