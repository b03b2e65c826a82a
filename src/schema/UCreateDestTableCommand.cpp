/*
 * Creates destination tables through a TTableCreator made for the destination's database type,
 * working from a TTableInfo description that this command owns. For a source table, it reads the
 * description through the source dictionary, rewrites it for the destination with Mapper, and
 * creates the table without indexes. CreateIndexes later runs against that same description. For a
 * plain column list, it builds the description itself with cleaned column names that are unique.
 * Each create replaces TableInfo, so CreateIndexes and GetTableInfo always refer to the table
 * created last.
 */
#include "schema/UCreateDestTableCommand.h"

#include "base/UException.h"
#include "base/ULog.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "db/UUniSqlExecutor.h"
#include "schema/UTableCreator.h"
#include "schema/UTableInfo.h"

#include <algorithm>

namespace zandolin {

namespace {

// An entry counts as typed when the list's name/value separator appears anywhere in it.
bool IsTyped(const TStringList& columns, int index) {
    return columns[index].find(columns.NameValueSeparator) != std::string::npos;
}

// Tries name, then name_2, name_3 and so on: with "a_b" and "a_b_2" taken, the result is "a_b_3".
std::string UnusedName(const TStringList& names, const std::string& name) {
    std::string unused = name;
    for (int suffix = 2; names.Contains(unused); ++suffix)
        unused = name + "_" + std::to_string(suffix);
    return unused;
}

} // namespace

TCreateDestTableCommand::TCreateDestTableCommand(TDBObjectFactory& destFactory,
                                                 TDBDictionary* sourceDictionary)
    : Creator(TDBObjectFactory::CreateTableCreator(destFactory.GetDBType())),
      SourceDictionary(sourceDictionary) {
    // Every statement the creator runs goes through the destination factory's executor.
    Creator->SetExecutor(destFactory.GetExecutor());
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

std::string
TCreateDestTableCommand::CreateFromSourceTable(std::string_view sourceDBType, std::string_view sourceSchema,
                                               std::string_view sourceTable, std::string_view destDBType,
                                               std::string_view destSchema, std::string_view destTable) {
    // Throws before any catalog read or SQL when no dictionary was given.
    if (SourceDictionary == nullptr)
        throw Exception("TCreateDestTableCommand.CreateFromSourceTable: no source dictionary");
    TLog::GetLogger().Debug("TCreateDestTableCommand.CreateFromSourceTable: {} {}.{} to {} {}.{}",
                            sourceDBType, sourceSchema, sourceTable, destDBType, destSchema, destTable);
    TableInfo = SourceDictionary->TableInfoOf(sourceSchema, sourceTable);
    // A table the catalog does not know has no columns; say so before a CREATE TABLE without any.
    if (TableInfo->FieldNames.IsEmpty())
        throw Exception("Table " + (sourceSchema.empty() ? "" : std::string(sourceSchema) + ".") +
                        std::string(sourceTable) + " not found in the source database.");
    // The mapping rewrites the description in place for the destination, so the name returned is
    // the one the description holds afterwards.
    Mapper.MapTableInfo(*TableInfo, sourceDBType, destDBType, destSchema, destTable);
    Creator->SetTableInfo(TableInfo.get());
    // Only the table; its indexes wait for CreateIndexes, unlike CreateFromColumns, which calls
    // CreateTable.
    Creator->CreateTableOnly();
    return TableInfo->TableName;
}

// Columns whose names clean to the same text (a b and a_b) each keep a column of their own: a name
// that needs no cleaning keeps it, the others get "_2", "_3" ... in column order.
TStringList TCreateDestTableCommand::ColumnNamesFor(const TStringList& columns) const {
    // The first pass records each cleaned name and collects the names that need no cleaning. A
    // renamed column thus cannot take a name that an unchanged column further on owns. For "a b",
    // "a_b": cleaned is [a_b, a_b] and kept is [a_b]; "a b" then becomes a_b_2 while "a_b" keeps
    // a_b.
    std::vector<std::string> cleaned;
    TStringList kept;
    for (int i = 0; i < columns.Count(); ++i) {
        const std::string name = IsTyped(columns, i) ? columns.Names(i) : columns[i];
        cleaned.push_back(Creator->CleanFieldName(name, true));
        if (cleaned.back() == name && !kept.Contains(name))
            kept.Add(name);
    }
    TStringList names;
    for (int i = 0; i < columns.Count(); ++i) {
        const std::string name = IsTyped(columns, i) ? columns.Names(i) : columns[i];
        // A name that is already clean but repeats an earlier column's name falls through to
        // renaming.
        const bool keeps = cleaned[i] == name && !names.Contains(name);
        // Names given so far are always avoided; the kept names are added only for a column that
        // is being renamed.
        TStringList taken = names;
        if (!keeps)
            for (const std::string& other : kept)
                taken.Add(other);
        names.Add(keeps ? name : UnusedName(taken, cleaned[i]));
    }
    return names;
}

void TCreateDestTableCommand::CreateIndexes() {
    Creator->CreateIndexes();
}

std::string TCreateDestTableCommand::CreateFromColumns(std::string_view schema, std::string_view table,
                                                       const TStringList& columns) {
    // The name the user gave is kept where the database can hold it, as a table session keeps it.
    const std::string given = Trim(table);
    // The trimmed name is used when the creator can keep it; otherwise CleanTableName gets the
    // untrimmed text.
    auto info = std::make_unique<TTableInfo>(
        schema, Creator->CanKeepTableName(given) ? given : Creator->CleanTableName(table));
    const TStringList names = ColumnNamesFor(columns);
    for (int i = 0; i < columns.Count(); ++i) {
        const std::string& column = names[i];
        info->FieldNames.Add(column);
        // An untyped entry gives "name=" with an empty type.
        info->FieldTypes.Add(column + "=" +
                             (IsTyped(columns, i) ? columns.ValueFromIndex(i) : std::string()));
        // Every column is described as nullable, with no key, no identity and no index.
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
