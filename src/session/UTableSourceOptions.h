#pragma once
// A table or view of the source database as the source of a conversion item. The conversion reads
// "select <selected columns> from <table>", so the database itself picks and orders the columns;
// the sample reads the first rows of the whole table.

#include "session/USourceOptions.h"
#include "session/USourceSchemaOptions.h"
#include "session/USourceTableOptions.h"

#include <memory>
#include <string>

namespace zandolin {

class TDBHelper;

class TTableSourceOptions : public TSourceOptions {
    ZANDOLIN_CLASS(TTableSourceOptions)
public:
    explicit TTableSourceOptions(TDBObjectFactory* factory = SideFactory(),
                                 TDBConvertObjectFactory* convertFactory = SideConvertFactory());
    ~TTableSourceOptions() override;

    // Base keys, schema keys, then "SourceTable".
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // The same keys; in an "Unload" section without selected names, also the legacy field lists.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    std::string GetDesc() const override;

    std::unique_ptr<TTableStruct> CreateTableStruct() override;
    // Always the raw reader: its statement already lists the selected columns in output order.
    TDataReader* GetDataReader() override;
    // Reads only the rows that meet the condition (SQL of the source), after ConfigDataReader.
    void NarrowRows(std::string_view condition);
    // Reads the selected columns of the rows of `from`, a FROM clause that holds the table under
    // the name `alias` (joined to the rows that tell which changed), after ConfigDataReader.
    void ReadRowsFrom(std::string_view from, std::string_view alias);
    std::unique_ptr<TDataReader> CreateDataReader() override;
    void ConfigDataReader() override;
    void ConfigSampleReader() override;
    void FillTableStruct() override;
    TStringList GetSelectedColumnNames() const override;
    // "DB: " + database + ", Table: " + [schema.]table.
    std::string GetSourceDesc() const override;
    std::string GetItemName() const override;
    void SetItemName(std::string_view name) override;

    // "select " + the quoted selected names + " from " + the qualified table.
    virtual std::string GetSelectSql() const;

    const std::string& GetSchema() const { return SchemaOptions->SourceSchema; }
    void SetSchema(std::string_view schema);
    const std::string& GetTable() const { return TableOptions->SourceTable; }
    void SetShowViews(bool showViews);

    TSourceSchemaOptions& GetSchemaOptions() const { return *SchemaOptions; }
    TSourceTableOptions& GetTableOptions() const { return *TableOptions; }
    TDBHelper& GetDBHelper() const;

    bool UnloadFieldsByName = false;

private:
    // The quoted table, preceded by the quoted schema when there is one.
    std::string QualifiedName() const;
    void ConfigReader(const std::string& sql);
    void LoadLegacyFieldNames(std::string_view fileName, std::string_view section);

    std::unique_ptr<TSourceSchemaOptions> SchemaOptions;
    std::unique_ptr<TSourceTableOptions> TableOptions;
    std::unique_ptr<TDBHelper> DBHelper;
};

} // namespace zandolin
