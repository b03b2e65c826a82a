#pragma once
// SQLite's pieces of CREATE TABLE: an identity column is the table's INTEGER PRIMARY KEY with
// AUTOINCREMENT, index names carry the table name because SQLite names indexes database-wide, and
// foreign keys are declared.

#include "schema/UTableCreator.h"

namespace zandolin {

class TSqliteTableCreator : public TTableCreator {
    ZANDOLIN_CLASS(TSqliteTableCreator)
public:
    TSqliteTableCreator();

    // AUTOINCREMENT is only allowed on a column declared exactly INTEGER, whatever the source type
    // (bigint, numeric(18,0) ...) was.
    std::string ConvertFieldType(std::string_view type) const override;
    // A literal default is stored as the writer stores a copied value of its column.
    std::string GetDefaultClause() const override;
    std::string GetIdentityClause() const override { return " PRIMARY KEY AUTOINCREMENT"; }
    bool IndexNameScopeIsTable() const override { return false; }
    bool SupportsAutoIncrement() const override { return true; }
    // SQLite checks foreign keys only with PRAGMA foreign_keys=ON, which our connections leave off.
    bool SupportsForeignKeys() const override { return true; }
    // Generated columns came with SQLite 3.31; SQLCipher's older engine (encrypted files) has none.
    bool SupportsGeneratedColumns() const override;
    // VIRTUAL: computed when read, as SQL Server does for a column that is not PERSISTED.
    std::string GetGeneratedClause() const override;

protected:
    std::unique_ptr<TDBHelper> CreateHelper() const override;
    void FillFieldTypeChoices() override;
    void FillUnkeyableTypes() override;
};

} // namespace zandolin
