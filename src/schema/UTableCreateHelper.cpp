#include "schema/UTableCreateHelper.h"

#include "app/ULog.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"

namespace zandolin {

void TTableCreateHelper::MapFieldKinds(const TStringList& columns, std::string_view destDBType) {
    TLogger& log = TLog::GetLogger();
    TypeMap.SetDBType(destDBType);
    log.Debug("Source DB Type: Query");
    log.Debug("{}", columns.CommaText());
    MappedColumns.Clear();
    for (int i = 0; i < columns.Count(); ++i)
        MappedColumns.Add(columns.Names(i) + "=" + TypeMap.GetFieldType(columns.ValueFromIndex(i)));
    TDBObjectFactory::CreateDBHelper(destDBType)->AdjustFieldTypes(MappedColumns);
    log.Debug("Dest DB Type: {}", destDBType);
    log.Debug("{}", MappedColumns.CommaText());
}

} // namespace zandolin
