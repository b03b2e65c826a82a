#pragma once
// SQL Server's dictionary: schemas, column types and table descriptions from INFORMATION_SCHEMA and
// the catalog views, which know more than the generic metadata (identities, included columns).

#include "db/UUniDBDictionary.h"

#include <map>
#include <string>

namespace zandolin {

class TMsSqlDBDictionary : public TUniDBDictionary {
    ZANDOLIN_CLASS(TMsSqlDBDictionary)
public:
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetDefaultSchema() const override;
    std::unique_ptr<TStringList> GetFieldTypes(std::string_view schema, std::string_view table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(std::string_view schema, std::string_view table) override;

private:
    // Column id (its ordinal position) -> the column's name as INFORMATION_SCHEMA gives it.
    using TColumnIds = std::map<int, std::string>;

    TColumnIds ReadColumns(std::string_view schema, std::string_view table, TTableInfo& info) const;
    void ReadKeysAndIndexes(std::string_view schema, std::string_view table, const TColumnIds& ids,
                            TTableInfo& info) const;
    void ReadIdentities(std::string_view schema, std::string_view table, const TColumnIds& ids,
                        TTableInfo& info) const;
    static std::string DescribedColumn(const TTableInfo& info, const TColumnIds& ids, int columnId,
                                       const std::string& catalogName);
};

} // namespace zandolin
