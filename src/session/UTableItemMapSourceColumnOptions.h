#pragma once
// The source column of a batch of tables: the pairs start from the chosen tables.

#include "session/UItemMapSourceColumnOptions.h"

namespace zandolin {

class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
    ZANDOLIN_CLASS(TTableItemMapSourceColumnOptions)
public:
    // One pair per name of "SelectedItems", else of the older "SelectedTables" or "Tables".
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
};

} // namespace zandolin
