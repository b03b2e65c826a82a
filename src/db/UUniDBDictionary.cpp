/*
 * Answers dictionary questions through the shared Connection and Helper. Table and view names come
 * from the access layer's "Tables" metadata, filtered by catalog, schema and type. SQL Server
 * facts come from plain queries run through ForEachRow.
 */
#include "db/UUniDBDictionary.h"

#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBHelper.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

namespace zandolin {

// Example: user "sa", server "host", port 1433 and an empty database give "sa@host:1433:", and the
// trailing ":" is dropped to give "sa@host:1433"; a null connection gives empty.
std::string TUniDBDictionary::GetConnectionDescription() const {
    if (Connection == nullptr)
        return {};
    std::string text;
    if (!Connection->Username().empty())
        text += Connection->Username() + "@";
    if (!Connection->Server().empty())
        text += Connection->Server() + ":";
    if (Connection->Port() != 0)
        text += std::to_string(Connection->Port()) + ":";
    text += Connection->Database();
    return DropTrailingChar(text, ':');
}

std::unique_ptr<TStringList> TUniDBDictionary::GetTables(std::string_view schema) {
    return ListTables(schema, "TABLE");
}

std::unique_ptr<TStringList> TUniDBDictionary::GetViews(std::string_view schema) {
    return ListTables(schema, "VIEW");
}

std::unique_ptr<TStringList> TUniDBDictionary::ListTables(std::string_view schema,
                                                          std::string_view tableType) {
    auto result = std::make_unique<TStringList>();
    // The catalog is the current database name, and the schema is normalized before it is used as
    // a restriction.
    const TRestrictions restrictions{{"TABLE_CATALOG", GetDatabaseName()},
                                     {"TABLE_SCHEMA", NormalizeName(schema)},
                                     {"TABLE_TYPE", std::string(tableType)}};
    ForEachMetaDataRow("Tables", restrictions,
                       [&](const TUniFields& row) { result->Add(row.FieldByName("TABLE_NAME").AsString()); });
    return result;
}

void TUniDBDictionary::ForEachQueryRow(std::string_view sql,
                                       const std::function<void(const TUniFields&)>& action) const {
    ForEachRow(*Connection, sql, action);
}

std::string TUniDBDictionary::Escape(std::string_view name) const {
    return Helper->EscapeString(name);
}

int TUniDBDictionary::GetServerVersion() {
    std::string version;
    // Only the first row's first column is kept; an empty result leaves version empty, which
    // parses as 0.
    bool first = true;
    ForEachQueryRow("select @@version", [&](const TUniFields& row) {
        if (first && row.Count() > 0)
            version = row[0].AsString();
        first = false;
    });
    return ParseServerVersion(version);
}

int TUniDBDictionary::ParseServerVersion(std::string_view versionText) {
    // Example: "Microsoft SQL Server  2000 - 8.00" yields " 2000 ", which trims to 2000; text that
    // is not a whole number gives 0.
    return TryStrToInt(Trim(TextBetween(versionText, "Microsoft SQL Server", "-"))).value_or(0);
}

std::unique_ptr<TStringList> TUniDBDictionary::GetDatabases() {
    auto result = std::make_unique<TStringList>();
    // Every row of master.dbo.sysdatabases is listed in result order, with none filtered out.
    ForEachQueryRow("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases",
                    [&](const TUniFields& row) { result->Add(row.FieldByName("DATABASENAME").AsString()); });
    return result;
}

} // namespace zandolin
