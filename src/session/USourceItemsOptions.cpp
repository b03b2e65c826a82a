#include "session/USourceItemsOptions.h"

#include "app/UMyIniFile.h"
#include "session/UItemMapItem.h"

#include <array>

namespace zandolin {

namespace {

// Keys that older session files kept the names in, tried in this order.
constexpr std::array<std::string_view, 3> LegacyListKeys = {"SelectedItems", "Tables", "Collections"};

bool IsQuoteMark(char c) {
    return c == '"' || c == '\'';
}

} // namespace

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
        const std::string value = ini.ReadString(section, key, "");
        if (!value.empty()) {
            SelectedItems.SetCommaText(value);
            return;
        }
    }
    SelectedItems.Clear();
    for (const TItemMapItem& item : ReadTableMaps(ini.ReadString(section, "TableMaps", ""), 2))
        if (item.Include)
            SelectedItems.Add(item.SourceName);
}

bool TSourceItemsOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TSourceItemsOptions*>(&other);
    return same && SelectedItems == same->SelectedItems;
}

} // namespace zandolin
