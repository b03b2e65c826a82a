#include "engine/UDBTableStruct.h"

#include "app/ULog.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"
#include "platform/uni/UUniQuery.h"

namespace zandolin {

TDBTableStruct::TDBTableStruct() = default;

TDBTableStruct::~TDBTableStruct() = default;

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    FFactory = factory;
    if (factory)
        SetDatabaseType(GetProviderName(factory->GetDBType()));
}

TUniConnection* TDBTableStruct::Connection() const {
    if (!FFactory || !FFactory->GetConnection())
        throw Exception("TDBTableStruct: no database connection");
    return FFactory->GetConnection();
}

TDBDictionary* TDBTableStruct::Dictionary() const {
    if (!FFactory || !FFactory->GetDictionary())
        throw Exception("TDBTableStruct: no database dictionary");
    return FFactory->GetDictionary();
}

void TDBTableStruct::FillStruct() {
    TLogger& logger = TLog::GetLogger();
    logger.Info("TDBTableStruct.FillStruct, DBType: " + GetDatabaseType());
    SetDBTypes(*Dictionary()->GetFieldTypes(Schema, TableName));
    logger.Debug("TDBTableStruct.FillStruct, GetFieldDBTypes: " + Schema + "." + TableName);
    const std::string sql = "select * from " + Dictionary()->QualifyName(Schema, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    logger.Debug("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(std::string_view sql) {
    ClearFields();
    TUniQuery query;
    query.SetParamCheck(false);
    query.SetQueryRecCount(false);
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.SetConnection(Connection());
    query.SetSQL(sql);
    query.Open();
    for (const auto& field : query.Fields())
        AddField(field->FieldName(), field->DataType());
}

} // namespace zandolin
