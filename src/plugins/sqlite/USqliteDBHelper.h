#pragma once
// The SQLite dialect: bracket quoting like SQL Server, an update and a conditional insert as the
// upsert, keys compared with IS, and "limit n" row limits.

#include "db/UDBHelper.h"

namespace zandolin {

class TSqliteDBHelper : public TDBHelper {
    ZANDOLIN_CLASS(TSqliteDBHelper)
public:
    std::string QuoteIdentifier(std::string_view name) const override;
    TStringList GetUpsertStatements(std::string_view schema, std::string_view table,
                                    const TStringList& values, const TStringList& fields,
                                    const TStringList& keyFields) const override;
    // IS: NULL finds NULL, and an index on the key still serves the lookup.
    std::string KeyEquals(std::string_view quotedColumn, std::string_view value) const override;
    // SQLite's result codes of a file that takes no more rows.
    bool IsDestinationFailure(const EUniError& error) const override;
    bool NeedStringToDateFunction() const override { return false; }
    std::string LimitRows(std::string_view sql, std::int64_t count) const override;
    std::string_view RowIdColumn() const override { return "rowid"; }
};

} // namespace zandolin
