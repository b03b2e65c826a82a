#include "plugins/mssql/UMsSqlDBDictionary.h"

#include "app/ULog.h"
#include "app/UStrUtil.h"
#include "app/UStringList.h"
#include "platform/uni/UUniFields.h"
#include "schema/UTableInfo.h"

namespace zandolin {

namespace {

constexpr int SqlServer2000 = 2000;

// A column type as SQL Server's INFORMATION_SCHEMA describes it: decimal(18,2), varchar(MAX) ...
// `precisionAnywhere` gives every type whose name contains decimal or numeric its precision and scale.
std::string ColumnTypeText(const TUniFields& row, bool precisionAnywhere) {
    const std::string type = LowerCase(row.FieldByName("DATA_TYPE").AsString());
    const auto text = [&](std::string_view name) { return row.FieldByName(name).AsString(); };
    const bool isDecimal = precisionAnywhere ? type.find("decimal") != std::string::npos ||
                                                   type.find("numeric") != std::string::npos
                                             : type == "decimal" || type == "numeric";
    if (isDecimal)
        return type + "(" + text("NUMERIC_PRECISION") + "," + text("NUMERIC_SCALE") + ")";
    if (type == "varchar" || type == "nvarchar" || type == "varbinary") {
        const std::string length = text("CHARACTER_MAXIMUM_LENGTH");
        return type + "(" + (length == "-1" ? std::string("MAX") : length) + ")";
    }
    if (type == "char" || type == "nchar")
        return type + "(" + text("CHARACTER_MAXIMUM_LENGTH") + ")";
    return type;
}

bool IsTrue(const TUniFields& row, std::string_view name) {
    return StrToBoolDef(row.FieldByName(name).AsString(), false);
}

// Catalog names compare without regard to case, as under SQL Server's default collations. Some servers
// that speak TDS give sys.columns names in lower case while INFORMATION_SCHEMA keeps the declared
// case: the description keeps the declared name, so that keys and identities name the same column.
std::string DeclaredName(const TTableInfo& info, const std::string& column) {
    for (const std::string& name : info.FieldNames)
        if (SameText(name, column))
            return name;
    return column;
}

} // namespace

std::unique_ptr<TStringList> TMsSqlDBDictionary::GetSchemas() {
    auto result = std::make_unique<TStringList>();
    ForEachQueryRow("select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
                    [&](const TUniFields& row) { result->Add(row.FieldByName("SCHEMA_NAME").AsString()); });
    return result;
}

std::string TMsSqlDBDictionary::GetDefaultSchema() const {
    return "dbo";
}

// Names go into catalog queries as N'...' literals: a plain literal is read in the server's code page
// and loses every character outside it, so a table named in Chinese would not be found.
std::unique_ptr<TStringList> TMsSqlDBDictionary::GetFieldTypes(std::string_view schema,
                                                               std::string_view table) {
    auto result = std::make_unique<TStringList>();
    const std::string sql = "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                            "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA=N'" +
                            Escape(schema) + "' and TABLE_NAME =N'" + Escape(table) + "'";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        result->Add(row.FieldByName("COLUMN_NAME").AsString() + "=" + ColumnTypeText(row, false));
    });
    return result;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(std::string_view schema,
                                                             std::string_view table) {
    TLog::GetLogger().Info("TMsSqlDBDictionary.GetTableInfo: {}.{}", schema, table);
    if (GetServerVersion() == SqlServer2000)
        return TDBDictionary::GetTableInfo(schema, table);
    auto info = std::make_unique<TTableInfo>(schema, table);
    ReadColumns(schema, table, *info);
    ReadKeysAndIndexes(schema, table, *info);
    ReadIdentities(schema, table, *info);
    return info;
}

void TMsSqlDBDictionary::ReadColumns(std::string_view schema, std::string_view table,
                                     TTableInfo& info) const {
    const std::string sql = "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, "
                            "NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                            "TABLE_SCHEMA=N'" +
                            Escape(schema) + "' and TABLE_NAME =N'" + Escape(table) + "'";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        const std::string column = row.FieldByName("COLUMN_NAME").AsString();
        info.FieldNames.Add(column);
        info.FieldTypes.Add(column + "=" + ColumnTypeText(row, true));
        info.NotNulls.SetValue(column, row.FieldByName("IS_NULLABLE").AsString() == "NO" ? "-1" : "0");
        info.SetDefaultValue(column, row.FieldByName("COLUMN_DEFAULT").AsString());
    });
}

void TMsSqlDBDictionary::ReadKeysAndIndexes(std::string_view schema, std::string_view table,
                                            TTableInfo& info) const {
    const std::string sql = "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  "
                            "co.[name] as ColumnName "
                            "from sys.indexes i  join sys.objects o on i.object_id = o.object_id join "
                            "sys.schemas s on s.schema_id = "
                            "o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and "
                            "ic.index_id = i.index_id join "
                            "sys.columns co on co.object_id = i.object_id  and co.column_id = ic.column_id "
                            "where ic.is_included_column "
                            "= 0 and s.name=N'" +
                            Escape(schema) + "' and o.name=N'" + Escape(table) + "'";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        const std::string column = DeclaredName(info, row.FieldByName("ColumnName").AsString());
        if (IsTrue(row, "is_primary_key")) {
            info.PrimaryKeys.SetValue(column, "-1");
            return;
        }
        const std::string index = row.FieldByName("IndexName").AsString();
        const std::string columns = info.IndexFields.Values(index);
        info.IndexFields.SetValue(index, columns.empty() ? column : columns + "," + column);
        info.IndexKinds.SetValue(index, IsTrue(row, "is_unique") ? "UNIQUE" : "NON_UNIQUE");
    });
}

void TMsSqlDBDictionary::ReadIdentities(std::string_view schema, std::string_view table,
                                        TTableInfo& info) const {
    const std::string sql =
        "select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id "
        "= c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 "
        "and s.name=N'" +
        Escape(schema) + "' and o.name=N'" + Escape(table) + "'";
    ForEachQueryRow(sql, [&](const TUniFields& row) {
        info.Identities.SetValue(DeclaredName(info, row.FieldByName("column_name").AsString()), "-1");
    });
}

} // namespace zandolin
