#pragma once
// Deletes the rows of a SQLite table whose key the source no longer has: the source's keys go into a
// temporary table of the same column types (streamed, so memory stays flat for any number of rows),
// and the rows of the table that find no key there are deleted, inside the caller's transaction.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zandolin {

class TUniConnection;
class TUniFields;

class TSqliteKeyDiff {
public:
    using TKeySource = std::function<void(const std::function<void(const TUniFields&)>& row)>;

    TSqliteKeyDiff(TUniConnection& connection, std::string table, std::vector<std::string> keyColumns);

    // Returns the number of rows deleted. Raises, deleting nothing, when every row of the table would
    // go although the source has keys: its keys then do not compare with the table's.
    int64_t DeleteMissing(const TKeySource& sourceKeys);

private:
    void CreateKeyTable();
    int64_t LoadKeys(const TKeySource& sourceKeys);
    int64_t CountRows() const;
    void DropKeyTable() noexcept;

    TUniConnection& Connection;
    std::string Table;
    std::vector<std::string> KeyColumns;
};

} // namespace zandolin
