#pragma once
// The shadow of a SQLite table that "Replace" loads: a table of the same definition, without the
// indexes and triggers, that receives every row; when all are in, one transaction drops the old
// table, gives the shadow its name and makes its indexes and triggers again. Until then the old
// table stays whole and readable, whatever happens to the run.

#include <functional>
#include <string>

namespace zandolin {

class TUniConnection;

class TSqliteShadowTable {
public:
    // `schema` may be empty (the main database).
    TSqliteShadowTable(TUniConnection& connection, std::string schema, std::string table);

    // Drops a shadow left by a run that was killed, then creates the shadow from the table's own
    // definition.
    void Create();
    // Swaps the shadow in; `inSwap` runs inside the swap's transaction (state that must change with
    // the rows). On failure everything is rolled back, the shadow dropped, and the error raised.
    void Swap(const std::function<void()>& inSwap = {});
    // Drops the shadow; the table keeps its rows. On a full disk the write-ahead log is given back
    // first and the drop tried again; false (logged) when the shadow stays for the next run to drop.
    bool Drop() noexcept;

    // The shadow's name, e.g. for the statements that write the rows.
    const std::string& Name() const { return ShadowName; }

    // The shadow's name of a table.
    static std::string ShadowNameOf(std::string_view table);
    // A CREATE TABLE statement with the table's name replaced by `name` (already quoted).
    static std::string RenameCreateStatement(std::string_view sql, std::string_view name);

private:
    std::string Qualified(std::string_view name) const;
    std::string MasterTable() const;
    std::string CreateStatementOf(std::string_view table) const;
    void SwapInTransaction(const std::function<void()>& inSwap);

    TUniConnection& Connection;
    std::string Schema;
    std::string Table;
    std::string ShadowName;
};

} // namespace zandolin
