#pragma once
// Writes a changed, new or deleted row of a SQL window's result to its table, a row found by the
// table's primary key (or SQLite's rowid when the result holds it). Only a result read from one table
// can be written to; Create says why another cannot.

#include "db/UQueryRowStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

class TDBDictionary;
class TDBHelper;
class TUniConnection;

// The table of "select ... from TABLE [alias] [where ...] [order by ...] [limit ...]": schema (empty
// when not written) and table, unquoted; nullopt for any other text (joins, unions, groups ...).
struct TSelectedTable {
    std::string Schema;
    std::string Table;
};
std::optional<TSelectedTable> SingleSourceTable(std::string_view sql);

class TResultRowWriter {
public:
    // A writer for the result of `sql` whose columns are `columns`, or nullptr with the reason. The
    // dictionary (not owned) reads the table's key and writes go through its connection.
    static std::unique_ptr<TResultRowWriter> Create(TDBDictionary& dictionary, std::string_view sql,
                                                    const std::vector<std::string>& columns,
                                                    std::string& reason);

    // Updates the changed columns of the row found by the old key values, in one statement of its own
    // transaction: a refused change or a key that finds no row (or several) writes nothing and raises.
    void Write(const TResultRow& oldRow, const TResultRow& newRow);
    // Inserts the row (its NULL values left to the table's defaults, a generated key among them) and
    // returns it as the table now holds it.
    TResultRow Insert(const TResultRow& row);
    // Deletes the row found by its key; a key that finds no row (or several) deletes nothing and raises.
    void Delete(const TResultRow& row);
    const std::string& TableName() const { return QualifiedTable; }

private:
    using TValues = std::vector<const std::optional<std::string>*>;
    // " where key = :pN ..." for the row's key values, numbered on from `values`.
    std::string KeyCondition(const TResultRow& row, TValues& values) const;
    // Runs `work` in a transaction of its own unless one is open; a failure rolls it back.
    template <typename TWork> auto InOwnTransaction(TWork work);
    void ExecuteOnOneRow(const std::string& sql, const TValues& values);

    TResultRowWriter(TUniConnection& connection, const TDBHelper& helper, std::string table,
                     std::vector<std::string> quotedColumns, std::vector<int> keys);

    TUniConnection& Connection;
    const TDBHelper& Helper; // the dictionary's, which outlives the writer as its connection does
    std::string QualifiedTable;
    std::vector<std::string> QuotedColumns;
    std::vector<int> Keys; // result columns of the key
};

} // namespace zandolin
