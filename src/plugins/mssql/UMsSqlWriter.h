#pragma once
// The writer into a SQL Server table: row by row, refusing tables with a timestamp column (the
// server fills those itself), and with IDENTITY_INSERT switched on while the identity column is
// among the written ones, so the source's key values are kept.

#include "engine/UUniDBWriter.h"

#include <string>
#include <vector>

namespace zandolin {

class TMsSqlWriter : public TUniDBWriter {
    ZANDOLIN_CLASS(TMsSqlWriter)
public:
    bool GetIdentityInsert() const { return IdentityInsert; }

protected:
    void SelectWriteMode() override;
    void CheckBeforeWork() override;
    void PrepareTarget() override;
    void FinishTarget() override;

private:
    // The table's identity columns, upper-cased; a query that fails is only logged.
    std::vector<std::string> DetectIdentityFields();
    void ReadColumnNames(const std::string& sql, std::vector<std::string>& names);
    bool WritesIdentityField();
    void SwitchIdentityInsert(std::string_view state);

    bool IdentityInsert = false;
};

} // namespace zandolin
