#pragma once
// SQL Server's dictionary: schemas, column types and table descriptions from INFORMATION_SCHEMA and
// the catalog views, which know more than the generic metadata (identities, included columns, foreign
// keys).

#include "db/UUniDBDictionary.h"
#include "schema/UTableInfo.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zandolin {

class TMsSqlDBDictionary : public TUniDBDictionary {
    ZANDOLIN_CLASS(TMsSqlDBDictionary)
public:
    std::unique_ptr<TStringList> GetSchemas() override;
    std::string GetDefaultSchema() const override;
    std::unique_ptr<TStringList> GetFieldTypes(std::string_view schema, std::string_view table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(std::string_view schema, std::string_view table) override;
    // From sys.sql_modules, whole (INFORMATION_SCHEMA.VIEWS cuts it at 4000 characters); empty for
    // an encrypted view.
    std::string GetViewDefinition(std::string_view schema, std::string_view view) override;
    bool ReadsViewDefinitions() const override { return true; }
    std::unique_ptr<TStringList> GetGeneratedColumns(std::string_view schema,
                                                     std::string_view table) override;

private:
    // Column id (its ordinal position) -> the column's name as INFORMATION_SCHEMA gives it.
    using TColumnIds = std::map<int, std::string>;

    TColumnIds ReadColumns(std::string_view schema, std::string_view table, TTableInfo& info) const;
    void ReadKeysAndIndexes(std::string_view schema, std::string_view table, const TColumnIds& ids,
                            TTableInfo& info) const;
    void ReadComputedColumns(std::string_view schema, std::string_view table, const TColumnIds& ids,
                             TTableInfo& info) const;
    void ReadChecks(std::string_view schema, std::string_view table, const TColumnIds& ids,
                    TTableInfo& info) const;
    void ReadIdentities(std::string_view schema, std::string_view table, const TColumnIds& ids,
                        TTableInfo& info) const;

    // A row of the foreign-key query: one column of one key, names as the catalog gives them.
    struct TForeignKeyColumn {
        std::string Key, Column, ReferencedSchema, ReferencedTable, ReferencedColumn, OnDelete, OnUpdate;
        int ColumnId = 0, ReferencedColumnId = 0;
        bool SelfReference = false;
    };
    // A referenced table under its declared names, with its column ids.
    struct TReferencedTable {
        std::unique_ptr<TTableInfo> Info;
        TColumnIds Ids;
    };
    using TReferencedTables =
        std::map<std::pair<std::string, std::string>, TReferencedTable>; // schema, table

    void ReadForeignKeys(std::string_view schema, std::string_view table, const TColumnIds& ids,
                         TTableInfo& info) const;
    std::vector<TForeignKeyColumn> ReadForeignKeyColumns(std::string_view schema,
                                                         std::string_view table) const;
    // The key of `rows` (all of one key), or nullopt, logged, when a column cannot be told.
    std::optional<TForeignKey> DescribedForeignKey(const std::vector<TForeignKeyColumn>& rows,
                                                   const TTableInfo& info, const TColumnIds& ids,
                                                   TReferencedTables& referenced) const;
    const TReferencedTable& ReferencedTable(const TForeignKeyColumn& row, TReferencedTables& tables) const;
    std::string DeclaredTableName(const std::string& schema, const std::string& catalogName) const;
    std::string ObjectFilter(std::string_view schema, std::string_view table) const;
    static std::string DescribedColumn(const TTableInfo& info, const TColumnIds& ids, int columnId,
                                       const std::string& catalogName);
};

} // namespace zandolin
