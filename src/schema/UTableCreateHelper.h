#pragma once
// Turns the columns of a query or file source into column types of the destination database, for a
// table created from a result set rather than from a source table: a column whose source type is
// known gets the type a table column of that type gets, any other one the type of its field kind.

#include "base/UObject.h"
#include "base/UStringList.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UFieldKindTypeMap.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TTableCreateHelper : public TObject {
    ZANDOLIN_CLASS(TTableCreateHelper)
public:
    // columns: name=field kind ("ftString" ...). Fills MappedColumns with name=destination type.
    void MapFieldKinds(const TStringList& columns, std::string_view destDBType);
    // As MapFieldKinds; sourceTypes[i] is the source's own type of columns[i] ("decimal(10,2)"),
    // empty where the source does not say it.
    void MapColumns(const TStringList& columns, const std::vector<std::string>& sourceTypes,
                    std::string_view sourceDBType, std::string_view destDBType);

    std::string TableName;
    TStringList MappedColumns; // name=type
    TStringList ColumnNames;   // plain names, typed later with the creator's default type

private:
    TFieldKindTypeMap TypeMap;
    TDBFieldTypeMap SourceTypeMap;
};

} // namespace zandolin
