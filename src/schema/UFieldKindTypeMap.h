#pragma once
// Destination column types for the field kinds of a query result (string, integer, memo ...), used
// when a table is created from a result set rather than from a source table.

#include "base/UObject.h"

#include <string>
#include <string_view>

namespace zandolin {

class TFieldKindTypeMap : public TObject {
    ZANDOLIN_CLASS(TFieldKindTypeMap)
public:
    // Selects the destination database by its type text; an unknown database answers nothing.
    void SetDBType(std::string_view text);
    // The destination type of a field kind name such as "ftString"; kinds without a row of their own
    // take the "unknown" row. Text kinds use the configured default field type when one is set.
    std::string GetFieldType(std::string_view fieldKindName) const;

private:
    int DBColumn = -1;
};

} // namespace zandolin
