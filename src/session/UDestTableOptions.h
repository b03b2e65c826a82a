#pragma once
// The destination table, how it is loaded, the key of an update, and the SQL script file that
// may receive the statements instead of the database.

#include "engine/ULoadSettings.h"
#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TDestTableOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TDestTableOptions)
public:
    // "LoadType" is stored as a number; "Struct Only" has none and is not stored.
    static int LoadTypeNumber(std::string_view loadType);

    // A model without a load type is saved as "Replace" and keeps it.
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // Reads "DestTable" (or the older "Table"); "LoadType" as its number or its word in any letter
    // case. Raises EValueChoiceError for a load type or an encoding it does not know.
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;

    // "Update" and "Upsert" find their rows by the update key.
    bool UsesUpdateKey() const;

    std::string DestSchema; // kept equal to the schema model's
    std::string DestTable;
    // "Append", "Replace", "Update", "Upsert", "Refresh" or "Struct Only".
    mutable std::string LoadType;
    std::string UpdateKey;
    std::string SaveToSqlFile; // empty: write into the database
    std::string SqlToSqlEncoding;
    // A table created from a source table keeps the NOT NULL of the source's columns ("KeepNotNull");
    // by default only key columns are NOT NULL, so a partial column map never trips over them.
    bool KeepNotNull = false;
    // It also keeps the source's CHECK constraints that translate ("KeepChecks"); off by default, since
    // SQL Server may hold rows that break a constraint added WITH NOCHECK, which SQLite would refuse.
    bool KeepChecks = false;
    // "AtomicReplace", "RefreshColumn", "RefreshDeletes".
    TLoadSettings Load;
};

} // namespace zandolin
