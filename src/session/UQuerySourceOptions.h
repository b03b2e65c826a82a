#pragma once
// The result of a SQL query as the source of a conversion item. The query runs as the user wrote
// it; a selection of its columns is applied by a column wrapper over the reader.

#include "session/USourceOptions.h"
#include "session/USourceQueryOptions.h"

#include <memory>
#include <string>

namespace zandolin {

class TQuerySourceOptions : public TSourceOptions {
    ZANDOLIN_CLASS(TQuerySourceOptions)
public:
    explicit TQuerySourceOptions(TDBObjectFactory* factory = SideFactory(),
                                 TDBConvertObjectFactory* convertFactory = SideConvertFactory());
    ~TQuerySourceOptions() override;

    // Base keys, then "Sql".
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    std::string GetDesc() const override;

    std::unique_ptr<TTableStruct> CreateTableStruct() override;
    std::unique_ptr<TDataReader> CreateDataReader() override;
    // Also the sample's configuration: the whole query runs either way.
    void ConfigDataReader() override;
    // Column names and kinds from the query's own result; the selection is not applied.
    void FillTableStruct() override;
    // The query itself, or its first 80 characters and " ..." when it has 85 or more.
    std::string GetSourceDesc() const override;
    std::string GetItemName() const override { return ItemName; }
    void SetItemName(std::string_view name) override { ItemName = ItemTitle = name; }

    // The text that runs: trimmed, without one final ";".
    std::string GetRunSql() const;
    const std::string& GetSql() const { return QueryOptions->Sql; }
    void SetSql(std::string_view sql) { QueryOptions->Sql = sql; }
    TSourceQueryOptions& GetQueryOptions() const { return *QueryOptions; }

private:
    std::unique_ptr<TSourceQueryOptions> QueryOptions;
};

} // namespace zandolin
