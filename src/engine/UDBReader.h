#pragma once
// A reader over a table or a query of a database: it knows its statement, its source for
// descriptions and the rejected-row file, and the column names and row count of the open result.

#include "base/UStringList.h"
#include "engine/UDataReader.h"

#include <cstdint>
#include <string>

namespace zandolin {

class TDBReader : public TDataReader {
    ZANDOLIN_CLASS(TDBReader)
public:
    int64_t GetRowCount() override;
    int GetColumnCount() override;
    // "From Table: " + schema.table, or "From Query: " + the statement (a long one abbreviated).
    std::string GetSourceDesc() override;
    // <documents>/Zandolin/<table in lower case>_bad.csv; the folder is created when missing.
    std::string GetBadFileName() override;

    virtual void SetFetchRows(int count) = 0;
    virtual int GetFetchRows() = 0;

    const TStringList& GetColumnNames() const { return ColumnNames; }

    std::string SourceKind; // "Table" or "Query"
    std::string Sql;
    std::string Schema;
    std::string TableName; // empty for a query

protected:
    int64_t RowCount = 0; // -1 when unknown, 0 when closed
    TStringList ColumnNames;
};

} // namespace zandolin
