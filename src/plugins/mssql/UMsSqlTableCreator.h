#pragma once
// SQL Server's pieces of CREATE TABLE: IDENTITY columns and names of at most 128 characters.

#include "schema/UTableCreator.h"

namespace zandolin {

class TMsSqlTableCreator : public TTableCreator {
    ZANDOLIN_CLASS(TMsSqlTableCreator)
public:
    TMsSqlTableCreator();

    std::string GetIdentityClause() const override { return " IDENTITY"; }
    int GetMaxFieldNameLength() const override { return 128; }
    bool SupportsAutoIncrement() const override { return true; }

protected:
    std::unique_ptr<TDBHelper> CreateHelper() const override;
    void FillFieldTypeChoices() override;
    void FillUnkeyableTypes() override;
};

} // namespace zandolin
