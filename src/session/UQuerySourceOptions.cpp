/*
 * Makes a SQL query the source of a conversion item. The query text is saved after the base keys.
 * One run text, trimmed and without one final semicolon, feeds both the reader and the table
 * structure. The structure is a database table structure bound to the source factory. The reader
 * is a buffered reader from the convert factory, or none when that factory is absent. Descriptions
 * shorten long queries for the log.
 */
#include "session/UQuerySourceOptions.h"

#include "base/UStrUtil.h"
#include "db/UDBConvertObjectFactory.h"
#include "engine/UDBReader.h"
#include "engine/UDBTableStruct.h"

namespace zandolin {

namespace {

// Descriptions keep a query on one short line of the log.
constexpr size_t DescLimit = 85;
// Lengths are counted with Utf8Length: a query of 84 characters is shown whole, and from 85 on
// only the first 80 are kept, followed by " ...".
constexpr size_t DescHead = 80;

} // namespace

TQuerySourceOptions::TQuerySourceOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory)
    : TSourceOptions(factory, convertFactory), QueryOptions(std::make_unique<TSourceQueryOptions>()) {
    CreateParts();
    // Both name and title start as "Data" until SetItemName replaces them.
    ItemName = ItemTitle = "Data";
}

TQuerySourceOptions::~TQuerySourceOptions() = default;

void TQuerySourceOptions::SaveToFile(std::string_view fileName, std::string_view section) const {
    TSourceOptions::SaveToFile(fileName, section);
    QueryOptions->SaveToFile(fileName, section);
}

void TQuerySourceOptions::LoadFromFile(std::string_view fileName, std::string_view section) {
    TSourceOptions::LoadFromFile(fileName, section);
    QueryOptions->LoadFromFile(fileName, section);
}

bool TQuerySourceOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TQuerySourceOptions*>(&other);
    // The query text is compared first, and the base comparison runs only when it matches.
    return same && QueryOptions->IsSame(*same->QueryOptions) && TSourceOptions::IsSame(other);
}

std::string TQuerySourceOptions::GetDesc() const {
    // TableStruct must exist here; the field kinds are appended after the base description.
    return TSourceOptions::GetDesc() + "\r\nField kinds:\r\n" + TableStruct->FieldKindNames().Text();
}

std::unique_ptr<TTableStruct> TQuerySourceOptions::CreateTableStruct() {
    auto tableStruct = std::make_unique<TDBTableStruct>();
    tableStruct->SetFactory(Factory);
    return tableStruct;
}

std::unique_ptr<TDataReader> TQuerySourceOptions::CreateDataReader() {
    if (!ConvertFactory)
        return nullptr;
    return ConvertFactory->CreateBufferedReader();
}

std::string TQuerySourceOptions::GetRunSql() const {
    std::string sql = Trim(GetSql());
    // Only one semicolon goes: "select 1;;" becomes "select 1;", and because trimming comes first,
    // "select 1; " also loses its semicolon.
    if (!sql.empty() && sql.back() == ';')
        sql.pop_back();
    return sql;
}

void TQuerySourceOptions::ConfigDataReader() {
    TDBReader& reader = DBReader();
    reader.SourceKind = "Query";
    reader.Sql = GetRunSql();
}

void TQuerySourceOptions::FillTableStruct() {
    // The cast relies on CreateTableStruct having made a TDBTableStruct.
    static_cast<TDBTableStruct&>(*TableStruct).FetchResultStruct(GetRunSql());
}

std::string TQuerySourceOptions::GetSourceDesc() const {
    const std::string& sql = GetSql();
    // Utf8Left cuts at 80 whole characters rather than 80 bytes.
    if (Utf8Length(sql) < DescLimit)
        return sql;
    return std::string(Utf8Left(sql, DescHead)) + " ...";
}

} // namespace zandolin
