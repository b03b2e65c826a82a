/*
 * Maps result-set columns to destination types: each column first tries its source type through
 * TDBFieldTypeMap, then falls back to its field kind through TFieldKindTypeMap, and the
 * destination's helper adjusts the finished name=type list.
 */
#include "schema/UTableCreateHelper.h"

#include "base/ULog.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"

namespace zandolin {

void TTableCreateHelper::MapFieldKinds(const TStringList& columns, std::string_view destDBType) {
    MapColumns(columns, {}, "", destDBType);
}

void TTableCreateHelper::MapColumns(const TStringList& columns, const std::vector<std::string>& sourceTypes,
                                    std::string_view sourceDBType, std::string_view destDBType) {
    TLogger& log = TLog::GetLogger();
    TypeMap.SetDBType(destDBType);
    SourceTypeMap.SetSourceDBType(sourceDBType);
    SourceTypeMap.SetDestDBType(destDBType);
    log.Debug("Source DB Type: Query");
    log.Debug("{}", columns.CommaText());
    // Each call replaces the previous mapping.
    MappedColumns.Clear();
    for (int i = 0; i < columns.Count(); ++i) {
        // Columns past the end of sourceTypes count as untyped.
        const bool typed = i < static_cast<int>(sourceTypes.size()) && !sourceTypes[i].empty();
        // ConvertType answers empty for an unknown source or destination database, which sends the
        // column to its field kind as well.
        std::string type = typed ? SourceTypeMap.ConvertType(sourceTypes[i]) : std::string();
        if (type.empty())
            type = TypeMap.GetFieldType(columns.ValueFromIndex(i));
        MappedColumns.Add(columns.Names(i) + "=" + type);
    }
    TDBObjectFactory::CreateDBHelper(destDBType)->AdjustFieldTypes(MappedColumns);
    log.Debug("Dest DB Type: {}", destDBType);
    log.Debug("{}", MappedColumns.CommaText());
}

} // namespace zandolin
