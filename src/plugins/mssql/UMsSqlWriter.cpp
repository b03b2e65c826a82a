/*
 * Writes rows into a SQL Server table one at a time and manages IDENTITY_INSERT around the work.
 * CheckBeforeWork refuses a target that has a timestamp column before anything is written.
 * PrepareTarget looks up the table's identity columns in the catalog; if any of them is among the
 * written fields, it switches IDENTITY_INSERT on and records that in IdentityInsert. FinishTarget
 * relies on that flag and switches the setting off only when it was switched on.
 */
#include "plugins/mssql/UMsSqlWriter.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBHelper.h"
#include "engine/UDBTableStruct.h"
#include "platform/uni/UUniQuery.h"

#include <algorithm>

namespace zandolin {

void TMsSqlWriter::SelectWriteMode() {
    WriteMode = "one_by_one";
}

void TMsSqlWriter::CheckBeforeWork() {
    if (SqlCreator->HasFieldOfDBType("timestamp")) {
        Cancelled = true;
        throw Exception("Cannot insert an explicit value into a timestamp column.");
    }
}

void TMsSqlWriter::PrepareTarget() {
    // Cleared first, so a target with no written identity column is never switched off later.
    IdentityInsert = false;
    if (!WritesIdentityField())
        return;
    IdentityInsert = true;
    SwitchIdentityInsert("ON");
}

void TMsSqlWriter::FinishTarget() {
    if (IdentityInsert)
        SwitchIdentityInsert("OFF");
    IdentityInsert = false;
}

void TMsSqlWriter::SwitchIdentityInsert(std::string_view state) {
    try {
        // E.g. state "ON" gives "SET IDENTITY_INSERT <qualified table> ON"; a failure is ignored
        // on purpose.
        ExecSQL("SET IDENTITY_INSERT " + SqlCreator->GetQualifiedTableName() + " " + std::string(state));
    } catch (const std::exception&) {
        // a table without identity column refuses the switch; the rows then show what is wrong
    }
}

bool TMsSqlWriter::WritesIdentityField() {
    std::vector<std::string> identities = DetectIdentityFields();
    // Field names are upper-cased like the detected names, so the match ignores case; a name
    // listed by both queries does no harm here.
    for (const std::string& field : GetFieldNames())
        if (std::find(identities.begin(), identities.end(), UpperCase(field)) != identities.end())
            return true;
    return false;
}

// Names go into the catalog queries escaped, so a table named O'Brien is found like any other, and as
// N'...' literals: a plain literal is read in the server's code page and loses other scripts' letters.
std::vector<std::string> TMsSqlWriter::DetectIdentityFields() {
    const TDBHelper& helper = SqlCreator->GetDBHelper();
    const std::string schema = helper.EscapeString(TableStruct->Schema);
    const std::string table = helper.EscapeString(TableStruct->TableName);
    std::vector<std::string> names;
    ReadColumnNames(
        "select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on "
        "o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id and s.name=N'" +
            schema + "' " + "and o.name=N'" + table + "'",
        names);
    // A second source of identity columns; its names are added to those the sys catalog query
    // found.
    ReadColumnNames("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = N'" + schema +
                        "' " + "and TABLE_NAME=N'" + table + "' " +
                        "and COLUMNPROPERTY(object_id(TABLE_NAME), COLUMN_NAME, 'IsIdentity') = 1 ",
                    names);
    return names;
}

void TMsSqlWriter::ReadColumnNames(const std::string& sql, std::vector<std::string>& names) {
    try {
        TUniQuery query;
        query.SetConnection(GetConnection());
        query.SetParamCheck(false);
        query.SetSQL(sql);
        for (query.Open(); !query.Eof(); query.Next())
            names.push_back(UpperCase(query.Fields()[0].AsString()));
    } catch (const std::exception& error) {
        // A failing query is only logged, at debug level, and names keeps what earlier queries
        // found.
        TLog::GetLogger().Debug("DetectIdentifyField: " + std::string(error.what()));
    }
}

} // namespace zandolin
