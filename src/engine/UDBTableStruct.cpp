/*
 * Fills a table structure from a live database through the factory of its side. FillStruct takes
 * database types from the dictionary and names and kinds from an empty result. FillWritableStruct
 * then refetches with an explicit column list that leaves out generated columns. FetchResultStruct
 * takes a query's result types from the driver's type names. Connection and Dictionary raise when
 * the factory lacks either one, so each fill needs SetFactory with a connected factory first.
 */
#include "engine/UDBTableStruct.h"

#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "db/UDBDictionary.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "db/UDBUtil.h"
#include "platform/uni/UUniQuery.h"

namespace zandolin {

TDBTableStruct::TDBTableStruct() = default;

TDBTableStruct::~TDBTableStruct() = default;

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    FFactory = factory;
    // A null factory is kept but leaves the database type as it was.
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

void TDBTableStruct::FillWritableStruct() {
    FillStruct();
    FGeneratedColumns = *Dictionary()->GetGeneratedColumns(Schema, TableName);
    // FillStruct has cleared the generated columns, so an empty list means the table has none and
    // the full structure stands.
    if (FGeneratedColumns.IsEmpty())
        return;
    std::string columns;
    for (const std::string& name : GetFieldNames())
        if (!FGeneratedColumns.Contains(name))
            columns += (columns.empty() ? "" : ", ") + Dictionary()->GetHelper()->QuoteIdentifier(name);
    // Only names and kinds are refetched; the database types are not set again here.
    FetchFieldNamesAndTypes("select " + columns + " from " + Dictionary()->QualifyName(Schema, TableName) +
                            " where 1=0");
}

void TDBTableStruct::FillStruct() {
    FGeneratedColumns.Clear();
    TLogger& logger = TLog::GetLogger();
    logger.Info("TDBTableStruct.FillStruct, DBType: " + GetDatabaseType());
    // Database types are set first; the fetch below replaces the fields but does not touch these
    // types.
    SetDBTypes(*Dictionary()->FieldTypesOf(Schema, TableName));
    logger.Debug("TDBTableStruct.FillStruct, GetFieldDBTypes: " + Schema + "." + TableName);
    const std::string sql = "select * from " + Dictionary()->QualifyName(Schema, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    logger.Debug("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

namespace {

constexpr int SmallMoneyPrecision = 10;

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view candidate : names)
        if (name == candidate)
            return true;
    return false;
}

// A result column's type as the dictionary writes a table column's: decimal(10,2), varbinary(16),
// nvarchar(MAX), binary, datetime2 ...; empty when the driver does not name the type.
std::string ResultColumnType(const TUniField& field) {
    std::string name = LowerCase(field.DBTypeName());
    // The driver names smallmoney "money"; its precision tells them apart.
    if (name == "money" && field.Precision() > 0 && field.Precision() <= SmallMoneyPrecision)
        name = "smallmoney";
    if (IsOneOf(name, {"decimal", "numeric"}))
        return fmt::format("{}({},{})", name, field.Precision(), field.Scale());
    if (IsOneOf(name, {"char", "nchar", "varchar", "nvarchar", "varbinary"}))
        return field.Size() > 0 ? fmt::format("{}({})", name, field.Size()) : name + "(MAX)";
    // Any other type, such as int, keeps its lower-cased name with no size.
    return name;
}

} // namespace

void TDBTableStruct::FetchFieldNamesAndTypes(std::string_view sql) {
    ReadResultColumns(sql);
}

void TDBTableStruct::FetchResultStruct(std::string_view sql) {
    SetDBTypes(ReadResultColumns(sql));
}

TStringList TDBTableStruct::ReadResultColumns(std::string_view sql) {
    // The fields are cleared before the query runs, so a failing open leaves the structure with
    // none.
    ClearFields();
    TUniQuery query;
    // A one-directional query that fetches one row, with no record count and no parameter check,
    // is enough for a result that has no rows.
    query.SetParamCheck(false);
    query.SetQueryRecCount(false);
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.SetConnection(Connection());
    query.SetSQL(sql);
    query.Open();
    TStringList types;
    for (const auto& field : query.Fields()) {
        AddField(field->FieldName(), field->DataType());
        // Each entry is "name=type", as "price=decimal(10,2)". FetchFieldNamesAndTypes drops the
        // list; FetchResultStruct sets it as the database types.
        types.Add(field->FieldName() + "=" + ResultColumnType(*field));
    }
    return types;
}

} // namespace zandolin
