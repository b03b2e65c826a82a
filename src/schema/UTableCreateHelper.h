#pragma once
// Turns the field kinds of a query or file source into column types of the destination database,
// for a table created from a result set rather than from a source table.

#include "app/UObject.h"
#include "app/UStringList.h"
#include "schema/UFieldKindTypeMap.h"

#include <string>
#include <string_view>

namespace zandolin {

class TTableCreateHelper : public TObject {
    ZANDOLIN_CLASS(TTableCreateHelper)
public:
    // columns: name=field kind ("ftString" ...). Fills MappedColumns with name=destination type.
    void MapFieldKinds(const TStringList& columns, std::string_view destDBType);

    std::string TableName;
    TStringList MappedColumns; // name=type
    TStringList ColumnNames;   // plain names, typed later with the creator's default type

private:
    TFieldKindTypeMap TypeMap;
};

} // namespace zandolin
