#pragma once
// The table (or view) of a table source, with copies of its schema and view setting.

#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TSourceTableOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceTableOptions)
public:
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // Reads "SourceTable", or the older "Table" when it is empty.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    // The table names compared exactly, with case.
    bool IsSame(const TDataConvertModel& other) const override;

    std::string SourceTable;
    std::string SourceSchema; // kept equal to the schema model's
    bool ShowViews = false;   // kept equal to the schema model's
};

} // namespace zandolin
