#pragma once
// SQL Server's dictionary: schemas, column types and table descriptions from INFORMATION_SCHEMA and
// the catalog views, which know more than the generic metadata (identities, included columns).

#include "db/UUniDBDictionary.h"

namespace zandolin {

class TMsSqlDBDictionary : public TUniDBDictionary {
    ZANDOLIN_CLASS(TMsSqlDBDictionary)
public:
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetDefaultSchema() const override;
    std::unique_ptr<TStringList> GetFieldTypes(std::string_view schema, std::string_view table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(std::string_view schema, std::string_view table) override;

private:
    void ReadColumns(std::string_view schema, std::string_view table, TTableInfo& info) const;
    void ReadKeysAndIndexes(std::string_view schema, std::string_view table, TTableInfo& info) const;
    void ReadIdentities(std::string_view schema, std::string_view table, TTableInfo& info) const;
};

} // namespace zandolin
