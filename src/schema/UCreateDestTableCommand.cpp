#include "schema/UCreateDestTableCommand.h"

#include "app/UException.h"
#include "app/ULog.h"
#include "app/UStringList.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"

#include <algorithm>

namespace zandolin {

namespace {

std::vector<std::string> KeyColumns(const TTableInfo& info) {
    std::vector<std::string> columns;
    for (int i = 0; i < info.PrimaryKeys.Count(); ++i)
        if (TTableInfo::ReadFlag(info.PrimaryKeys.ValueFromIndex(i)))
            columns.push_back(info.PrimaryKeys.Names(i));
    return columns;
}

std::string IdentityColumn(const TTableInfo& info) {
    for (const std::string& column : info.FieldNames)
        if (info.IsIdentity(column))
            return column;
    return {};
}

// The mapped description makes an identity column a key column. When the source key did not hold
// it, the identity alone becomes the key (a SQLite AUTOINCREMENT column must be the whole key) and
// the source key stays unique through an index of its own, created with the other indexes.
void KeepSourceKeyBesideIdentity(TTableInfo& info, const std::vector<std::string>& sourceKey) {
    const std::string identity = IdentityColumn(info);
    if (identity.empty() || sourceKey.empty() ||
        std::find(sourceKey.begin(), sourceKey.end(), identity) != sourceKey.end())
        return;
    std::string columns;
    for (const std::string& column : sourceKey) {
        info.PrimaryKeys.SetValue(column, "false");
        columns += (columns.empty() ? "" : ",") + column;
    }
    std::string name = "uk_" + info.TableName;
    while (info.IndexFields.IndexOfName(name) >= 0)
        name += "_";
    info.IndexFields.SetValue(name, columns);
    info.IndexKinds.SetValue(name, "UNIQUE");
    TLog::GetLogger().Info(
        "TCreateDestTableCommand: identity column {} becomes the key of {}; the source key "
        "({}) is kept as the unique index {}",
        identity, info.TableName, columns, name);
}

} // namespace

TCreateDestTableCommand::TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                                 TDBDictionary* sourceDictionary)
    : Creator(TDBObjectFactory::CreateTableCreator(destFactory.GetDBType())),
      SourceDictionary(sourceDictionary) {
    Creator->SetExecutor(destFactory.GetExecutor());
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

std::string
TCreateDestTableCommand::CreateFromSourceTable(std::string_view sourceDBType, std::string_view sourceSchema,
                                               std::string_view sourceTable, std::string_view destDBType,
                                               std::string_view destSchema, std::string_view destTable) {
    if (SourceDictionary == nullptr)
        throw Exception("TCreateDestTableCommand.CreateFromSourceTable: no source dictionary");
    TLog::GetLogger().Debug("TCreateDestTableCommand.CreateFromSourceTable: {} {}.{} to {} {}.{}",
                            sourceDBType, sourceSchema, sourceTable, destDBType, destSchema, destTable);
    TableInfo = SourceDictionary->GetTableInfo(sourceSchema, sourceTable);
    // A table the catalog does not know has no columns; say so before a CREATE TABLE without any.
    if (TableInfo->FieldNames.IsEmpty())
        throw Exception("Table " + (sourceSchema.empty() ? "" : std::string(sourceSchema) + ".") +
                        std::string(sourceTable) + " not found in the source database.");
    const std::vector<std::string> sourceKey = KeyColumns(*TableInfo);
    Mapper.MapTableInfo(*TableInfo, sourceDBType, destDBType, destSchema, destTable);
    KeepSourceKeyBesideIdentity(*TableInfo, sourceKey);
    Creator->SetTableInfo(TableInfo.get());
    Creator->CreateTableOnly();
    return TableInfo->TableName;
}

void TCreateDestTableCommand::CreateIndexes() {
    Creator->CreateIndexes();
}

std::string TCreateDestTableCommand::CreateFromColumns(std::string_view schema, std::string_view table,
                                                       const TStringList& columns) {
    auto info = std::make_unique<TTableInfo>(schema, Creator->CleanTableName(table));
    for (int i = 0; i < columns.Count(); ++i) {
        const bool typed = columns[i].find(columns.NameValueSeparator) != std::string::npos;
        const std::string column = Creator->CleanFieldName(typed ? columns.Names(i) : columns[i]);
        info->FieldNames.Add(column);
        info->FieldTypes.Add(column + "=" + (typed ? columns.ValueFromIndex(i) : std::string()));
        info->NotNulls.SetValue(column, "false");
        info->PrimaryKeys.SetValue(column, "false");
        info->Identities.SetValue(column, "false");
        info->IndexKinds.SetValue(column, "no");
    }
    TableInfo = std::move(info);
    Creator->SetTableInfo(TableInfo.get());
    Creator->CreateTable();
    return TableInfo->TableName;
}

} // namespace zandolin
