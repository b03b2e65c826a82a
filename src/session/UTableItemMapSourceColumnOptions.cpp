/*
 * Loads a batch's source table list from the first of three keys that holds a non-empty value,
 * then makes the pairs from those names.
 */
#include "session/UTableItemMapSourceColumnOptions.h"

#include "base/UMyIniFile.h"
#include "session/USourceItemsOptions.h"

#include <array>

namespace zandolin {

namespace {

constexpr std::array<std::string_view, 3> TableListKeys = {"SelectedItems", "SelectedTables", "Tables"};

} // namespace

void TTableItemMapSourceColumnOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TMyIniFile ini{std::string(fileName)};
    std::string value;
    for (std::string_view key : TableListKeys) {
        value = ReadListValue(ini, section, key);
        if (!value.empty())
            break;
    }
    TStringList names;
    // When all three keys are empty, the comma text is empty and the name list is empty too.
    names.SetCommaText(value);
    SetSourceNames(names);
}

} // namespace zandolin
