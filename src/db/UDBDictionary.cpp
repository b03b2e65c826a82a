/*
 * Implements the parts of the database dictionary that work for any provider, on top of
 * TUniMetaData rows and SQL from the provider's TDBHelper; schemas, tables, views and connection
 * descriptions are left to derived classes. SetConnection comes first: it stores the connection
 * and creates the helper that name qualification and record counting call. Column types, table
 * descriptions and indexes are read through ForEachMetaDataRow with TABLE_SCHEMA and TABLE_NAME
 * restrictions. TableInfoOf and FieldTypesOf first ask the read-ahead callback and take its answer
 * once, otherwise reading the database directly.
 */
#include "db/UDBDictionary.h"

#include "base/ULog.h"
#include "base/URunLog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBHelper.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniMetaData.h"
#include "platform/uni/UUniQuery.h"
#include "schema/UTableInfo.h"

#include <algorithm>
#include <array>

namespace zandolin {

namespace {

// Compared with the lower-cased provider name; every other provider counts as a server database.
constexpr std::array<std::string_view, 3> FileDatabaseProviders{"access", "sqlite", "dbf"};

std::string FieldText(const TUniFields& fields, std::string_view name) {
    return fields.FieldByName(name).AsString();
}

// A bare numeric column (SQLite's "numeric") has no precision: "numeric(,)" would be no type at all.
std::string WithPrecision(const std::string& type, const std::string& precision, const std::string& scale) {
    if (precision.empty())
        return type;
    // Precision 10 and scale 2 give "decimal(10,2)"; precision 10 with an empty scale gives
    // "numeric(10)".
    return type + "(" + precision + (scale.empty() ? "" : "," + scale) + ")";
}

// A column type with its length, precision and scale as the generic column reader spells it.
// `lengthTypes` take "(DATA_LENGTH)"; `maxLengthTypes` write an unlimited length (-1) as "(MAX)".
std::string ColumnTypeText(const TUniFields& row, std::initializer_list<std::string_view> lengthTypes,
                           std::initializer_list<std::string_view> maxLengthTypes) {
    // The type is lower-cased before the lookups, so the lists hold lower-case names and the
    // result spells the type in lower case.
    const std::string type = LowerCase(FieldText(row, "DATA_TYPE"));
    auto isOneOf = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), type) != names.end();
    };
    // decimal and numeric are tested first, so they take precision and scale even if a list names
    // them.
    if (type == "decimal" || type == "numeric")
        return WithPrecision(type, FieldText(row, "DATA_PRECISION"), FieldText(row, "DATA_SCALE"));
    if (isOneOf(maxLengthTypes)) {
        const std::string length = FieldText(row, "DATA_LENGTH");
        // A DATA_LENGTH of -1 gives "varchar(MAX)", and a length of 50 gives "varchar(50)".
        return type + "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    }
    if (isOneOf(lengthTypes))
        return type + "(" + FieldText(row, "DATA_LENGTH") + ")";
    return type;
}

} // namespace

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TUniConnection* connection) {
    Connection = connection;
    // The helper is created again on each call; QualifyName, the SQL builders and CanCountRecords
    // use it, so this must run before them.
    Helper = TDBObjectFactory::CreateDBHelper(GetConnectionProviderName());
}

std::string TDBDictionary::GetConnectionProviderName() const {
    return Connection ? Connection->ProviderName() : std::string();
}

bool TDBDictionary::IsServerDatabase() const {
    const std::string provider = LowerCase(GetConnectionProviderName());
    return std::find(FileDatabaseProviders.begin(), FileDatabaseProviders.end(), provider) ==
           FileDatabaseProviders.end();
}

std::string TDBDictionary::GetDatabaseName() const {
    return Connection ? Connection->Database() : std::string();
}

std::string TDBDictionary::QualifyName(std::string_view schema, std::string_view table) const {
    return Helper->QualifyName(schema, table);
}

std::string TDBDictionary::GetSelectAllSql(std::string_view schema, std::string_view table) const {
    return "select * from " + QualifyName(schema, table);
}

std::string TDBDictionary::GetCountSql(std::string_view schema, std::string_view table) const {
    return "select count(1) from " + QualifyName(schema, table);
}

// The base knows no program tables, so GetPickableTables returns every table unless a derived
// class overrides this.
bool TDBDictionary::IsProgramTable(std::string_view) const {
    return false;
}

std::unique_ptr<TStringList> TDBDictionary::GetPickableTables(std::string_view schema) {
    std::unique_ptr<TStringList> tables = GetTables(schema);
    // Walks from the end so that a deletion does not shift entries still to be checked.
    for (int i = tables->Count() - 1; i >= 0; --i)
        if (IsProgramTable((*tables)[i]))
            tables->Delete(i);
    return tables;
}

std::string TDBDictionary::GetViewDefinition(std::string_view, std::string_view) {
    return {};
}

std::unique_ptr<TStringList> TDBDictionary::GetGeneratedColumns(std::string_view, std::string_view) {
    return std::make_unique<TStringList>();
}

std::string TDBDictionary::GetDropTableSql(std::string_view schema, std::string_view table) const {
    return "drop table " + QualifyName(schema, table);
}

bool TDBDictionary::CanCountRecords(std::string_view sql) const {
    return Helper->CanCountRecords(Connection, sql);
}

std::string TDBDictionary::NormalizeName(std::string_view name) const {
    return std::string(name);
}

void TDBDictionary::ReadConstraints(std::string_view, std::string_view, TTableInfo&) {}

void TDBDictionary::ForEachMetaDataRow(std::string_view kind, const TRestrictions& restrictions,
                                       const std::function<void(const TUniFields&)>& action) const {
    TUniMetaData metaData;
    metaData.SetConnection(Connection);
    metaData.SetMetaDataKind(kind);
    for (const auto& [name, value] : restrictions)
        metaData.Restrictions().SetValue(name, value);
    metaData.Open();
    while (!metaData.Eof()) {
        action(metaData.Fields());
        metaData.Next();
    }
    metaData.Close();
}

TDBDictionary::TRestrictions TDBDictionary::TableRestrictions(std::string_view schema,
                                                              std::string_view table) const {
    // Both values pass through NormalizeName, which a derived class can override to give the
    // spelling its metadata expects; the base returns them unchanged.
    return {{"TABLE_SCHEMA", NormalizeName(schema)}, {"TABLE_NAME", NormalizeName(table)}};
}

TDBDictionary::TTableAnswers::~TTableAnswers() = default;

std::unique_ptr<TTableInfo> TDBDictionary::TableInfoOf(std::string_view schema, std::string_view table) {
    // A missing callback, a null answer or an answer whose Info was already taken all fall back to
    // reading the table directly.
    TTableAnswers* answers = ReadAhead ? ReadAhead(schema, table) : nullptr;
    if (!answers || !answers->Info)
        return GetTableInfo(schema, table);
    // Notes made during the read ahead are logged only now, when the table's description is used.
    for (const std::string& note : answers->InfoNotes)
        LogRunInfo(note);
    // Moving out leaves Info null, so a second call for the same table reads from the database
    // again.
    return std::move(answers->Info);
}

std::unique_ptr<TStringList> TDBDictionary::FieldTypesOf(std::string_view schema, std::string_view table) {
    TTableAnswers* answers = ReadAhead ? ReadAhead(schema, table) : nullptr;
    if (!answers || !answers->FieldTypes)
        return GetFieldTypes(schema, table);
    return std::move(answers->FieldTypes);
}

std::unique_ptr<TStringList> TDBDictionary::GetFieldTypes(std::string_view schema, std::string_view table) {
    TLog::GetLogger().Info("TDBDictionary.GetDBFieldTypes: {}.{}", schema, table);
    auto result = std::make_unique<TStringList>();
    ForEachMetaDataRow("Columns", TableRestrictions(schema, table), [&](const TUniFields& row) {
        // Here char and nchar share the length list with the variable-length types and nothing
        // writes MAX: a length of -1 gives "nvarchar(-1)".
        const std::string type =
            ColumnTypeText(row, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"}, {});
        result->Add(FieldText(row, "COLUMN_NAME") + "=" + type);
    });
    return result;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(std::string_view schema, std::string_view table) {
    TLog::GetLogger().Info("TDBDictionary.GetTableInfo: {}.{}", schema, table);
    auto info = std::make_unique<TTableInfo>(schema, table);
    ForEachMetaDataRow("Columns", TableRestrictions(schema, table), [&](const TUniFields& row) {
        const std::string column = FieldText(row, "COLUMN_NAME");
        info->FieldNames.Add(column);
        // Unlike GetFieldTypes, -1 becomes MAX for the variable-length types, and varchar2 and
        // nvarchar2 get a length only here.
        info->FieldTypes.Add(
            column + "=" +
            ColumnTypeText(row, {"char", "nchar"},
                           {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"}));
        // NULLABLE "0" means the column refuses nulls, stored as "-1"; any other value is stored
        // as "0".
        info->NotNulls.SetValue(column, FieldText(row, "NULLABLE") == "0" ? "-1" : "0");
        // Each column starts as "No"; ReadIndexes later adds entries keyed by index name to the
        // same list.
        info->IndexKinds.SetValue(column, "No");
        info->SetDefaultValue(column, FieldText(row, "DEFAULT_VALUE"));
    });
    // Indexes are read before constraints, so a derived ReadConstraints finds the index entries
    // already in place.
    ReadIndexes(schema, table, *info);
    ReadConstraints(schema, table, *info);
    return info;
}

void TDBDictionary::ReadIndexes(std::string_view schema, std::string_view table, TTableInfo& tableInfo) {
    ForEachMetaDataRow("Indexes", TableRestrictions(schema, table), [&](const TUniFields& row) {
        const bool unique = StrToBoolDef(FieldText(row, "UNIQUE"), false);
        tableInfo.IndexKinds.SetValue(FieldText(row, "INDEX_NAME"), unique ? "UNIQUE" : "NON_UNIQUE");
    });
    // The index-column query passes schema and table as given, without NormalizeName.
    const TRestrictions asGiven{{"TABLE_SCHEMA", std::string(schema)}, {"TABLE_NAME", std::string(table)}};
    ForEachMetaDataRow("IndexColumns", asGiven, [&](const TUniFields& row) {
        const std::string index = FieldText(row, "INDEX_NAME");
        const std::string columns = tableInfo.IndexFields.Values(index);
        const std::string column = FieldText(row, "COLUMN_NAME");
        // Columns of one index are joined in row order: rows (pk, id) and (pk, code) give
        // pk=id,code.
        tableInfo.IndexFields.SetValue(index, columns.empty() ? column : columns + "," + column);
    });
}

std::unique_ptr<TStringList> TDBDictionary::GetUniqueIndexFields(std::string_view schema,
                                                                 std::string_view table) {
    TTableInfo info(schema, table);
    ReadIndexes(schema, table, info);
    auto result = std::make_unique<TStringList>();
    // info is new here, so IndexKinds holds only the index entries from ReadIndexes.
    for (int i = 0; i < info.IndexKinds.Count(); ++i) {
        if (info.IndexKinds.ValueFromIndex(i) != "UNIQUE")
            continue;
        const std::string columns = info.IndexFields.Values(info.IndexKinds.Names(i));
        // Only single-column unique indexes count: an index on id,code is left out.
        if (!columns.empty() && columns.find(',') == std::string::npos)
            result->Add(columns);
    }
    return result;
}

std::unique_ptr<TStringList> TDBDictionary::GetFieldNames(std::string_view schema, std::string_view table) {
    auto result = std::make_unique<TStringList>();
    // where 1=0 returns no rows, so opening the query yields the column list without reading data.
    const std::string sql = GetSelectAllSql(schema, table) + " where 1=0";
    TLog::GetLogger().Info("TDBDictionary.GetFieldNames: {}", sql);
    try {
        TUniQuery query;
        query.SetConnection(Connection);
        query.SetSQL(sql);
        query.SetUniDirectional(true);
        query.SetQueryRecCount(false);
        query.SetFetchRows(1);
        query.Open();
        for (const auto& field : query.Fields())
            result->Add(field->FieldName());
    } catch (const std::exception&) {
        // A table that cannot be read simply has no known columns here.
    }
    return result;
}

} // namespace zandolin
