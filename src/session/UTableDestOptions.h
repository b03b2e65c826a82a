#pragma once
// A table of the target database as the destination of a conversion item. Before a conversion it
// reads the table's structure (the write columns, date formats and null texts chosen for it) and
// hands out the database writer, or the SQL script writer when a script file is named.

#include "session/UDestOptions.h"
#include "session/UDestSchemaOptions.h"
#include "session/UDestTableOptions.h"

#include <memory>
#include <string>

namespace zandolin {

class TDBTableStruct;
class TDBWriter;
class TSqlWriter;
class TTableDateFormatMatcher;

class TTableDestOptions : public TDestOptions {
    ZANDOLIN_CLASS(TTableDestOptions)
public:
    explicit TTableDestOptions(TDBObjectFactory* factory = SideFactory(),
                               TDBConvertObjectFactory* convertFactory = SideConvertFactory());
    ~TTableDestOptions() override;

    // Schema keys, table keys, then "DestFields": name;database type;date format;null text per
    // field, joined by "|".
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // Raises "TTableDestOptions.LoadFromFile, Parse Fields Error." for a field entry of fewer than
    // three pieces; the entries before it stay.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    // Reads the destination table's structure; the chosen fields become its write columns. A table
    // that does not exist leaves it empty.
    void Refresh() override;
    std::string GetDesc() const override;

    void CreateWriters() override;
    void FreeWriters() override;
    // Refuses a table that does not exist ("no such table: " + name), and an update or upsert whose
    // key is not written, before any writer touches anything.
    void ConfigDataWriter() override;
    bool LoadsData() const override;
    // "DB: " + database + ", Table: " + [schema.]table.
    std::string GetDestDesc() const override;
    std::string GetItemName() const override;
    void InitDestItems() override;
    // Whether the destination schema has a table of the name (without regard to case).
    bool TableExists() const;

    const std::string& GetSchema() const { return SchemaOptions->DestSchema; }
    void SetSchema(std::string_view schema);
    const std::string& GetTable() const { return TableOptions->DestTable; }
    void SetTable(std::string_view table) { TableOptions->DestTable = table; }
    const std::string& GetLoadType() const { return TableOptions->LoadType; }
    void SetLoadType(std::string_view loadType) { TableOptions->LoadType = loadType; }
    const std::string& GetUpdateKey() const { return TableOptions->UpdateKey; }
    void SetUpdateKey(std::string_view key) { TableOptions->UpdateKey = key; }
    const std::string& GetSaveToSqlFile() const { return TableOptions->SaveToSqlFile; }
    const std::string& GetSqlToSqlEncoding() const { return TableOptions->SqlToSqlEncoding; }
    // Column names of the destination structure, and name=database type of each.
    const TStringList& GetTableFieldNames() const;
    const TStringList& GetTableFieldTypes() const;

    TDestSchemaOptions& GetSchemaOptions() const { return *SchemaOptions; }
    TDestTableOptions& GetTableOptions() const { return *TableOptions; }
    TDBTableStruct& GetTableStruct() const { return *TableStruct; }
    TDBWriter* GetDBWriter() const { return DBWriter.get(); }
    TSqlWriter* GetSqlFileWriter() const { return SqlFileWriter.get(); }

private:
    std::string FieldsToText() const;
    void LoadDestFields(std::string_view fileName, std::string_view section);
    void CheckUpdateKey() const;

    std::unique_ptr<TDestSchemaOptions> SchemaOptions;
    std::unique_ptr<TDestTableOptions> TableOptions;
    std::unique_ptr<TDBTableStruct> TableStruct;
    std::unique_ptr<TDBWriter> DBWriter;
    std::unique_ptr<TSqlWriter> SqlFileWriter;
};

} // namespace zandolin
