#pragma once
// The items chosen from a many-item source, in the order chosen.

#include "base/UStringList.h"
#include "session/UDataConvertModel.h"

namespace zandolin {

class TMyIniFile;

class TSourceItemsOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceItemsOptions)
public:
    // "SelectedItems": the names joined by ","; a name with a blank, comma or quote is quoted.
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // "SelectedItems", else the older "Tables", "Collections", and finally the included entries of
    // "TableMaps". Raises EItemMapError when it comes to "TableMaps" and that cannot be read.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    TStringList SelectedItems;
};

// Writes a list value so that it reads back unchanged: the settings file drops one pair of
// quotation marks around a value, which would break a list whose first and last names are quoted.
void WriteListValue(std::string_view fileName, std::string_view section, std::string_view key,
                    std::string_view value);
// Reads a list value for SetCommaText: as stored when its quoted names are well formed (a name
// quoted by hand stays one name), else as the settings reader gives it (the values WriteListValue
// wrapped).
std::string ReadListValue(const TMyIniFile& ini, std::string_view section, std::string_view key);

} // namespace zandolin
