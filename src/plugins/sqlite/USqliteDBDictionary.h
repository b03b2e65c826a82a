#pragma once
// SQLite's dictionary: no schemas, and key, AUTOINCREMENT and foreign-key detection from the table's
// own pragmas and sqlite_sequence, on top of the generic metadata.

#include "db/UUniDBDictionary.h"

namespace zandolin {

class TSqliteDBDictionary : public TUniDBDictionary {
    ZANDOLIN_CLASS(TSqliteDBDictionary)
public:
    void ReadConstraints(std::string_view schema, std::string_view table, TTableInfo& tableInfo) override;
    std::unique_ptr<TStringList> GetSchemas() override;
    std::unique_ptr<TStringList> GetGeneratedColumns(std::string_view schema,
                                                     std::string_view table) override;
    std::string GetDefaultSchema() const override;
    std::unique_ptr<TStringList> GetTables(std::string_view schema) override;
    bool IsProgramTable(std::string_view table) const override;
    // The primary-key columns in table order.
    std::unique_ptr<TStringList> GetUniqueIndexFields(std::string_view schema,
                                                      std::string_view table) override;

private:
    std::string TableInfoSql(std::string_view table) const;
    void ReadIdentity(std::string_view table, const std::string& keyColumn, TTableInfo& tableInfo) const;
    void ReadForeignKeys(std::string_view table, TTableInfo& tableInfo) const;
};

} // namespace zandolin
