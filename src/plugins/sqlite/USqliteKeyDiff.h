#pragma once
// Deletes the rows of a SQLite table whose key the source no longer has, inside the caller's
// transaction, in flat memory for any number of rows. When the source lists the keys it deleted,
// each is deleted as it comes; else every key of the source is compared with the table's:
// - one key column of whole numbers on both sides: the source's keys and the table's, both in key
//   order, are walked side by side; only the keys to delete are kept;
// - any other key: the source's keys go into a temporary table of the key's column types, bound as
//   the writer binds the table's values (so a date, a decimal or a binary key takes the form its
//   column's values took), and the rows that find no key there are deleted.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zandolin {

class TUniConnection;
class TUniField;
class TUniFields;
class TUniParam;

class TSqliteKeyDiff {
public:
    using TKeySource = std::function<void(bool ordered, const std::function<void(const TUniFields&)>& row)>;
    using TKeyList = std::function<void(const std::function<void(const TUniFields&)>& row)>;
    // Binds the source's value of key column `key` into `param` as the table's value was written.
    using TKeyBinder = std::function<void(size_t key, const TUniField& value, TUniParam& param)>;

    // Without a binder a key is bound as the source gives it.
    TSqliteKeyDiff(TUniConnection& connection, std::string table, std::vector<std::string> keyColumns,
                   TKeyBinder binder = {});

    // Returns the number of rows deleted. Raises when every row of the table would go although the
    // source has keys (its keys then do not compare with the table's): the caller's transaction is
    // then rolled back.
    int64_t DeleteMissing(const TKeySource& sourceKeys, bool wholeNumberKey);
    // Deletes the rows of the keys listed; returns how many.
    int64_t DeleteListed(const TKeyList& deletedKeys);

private:
    bool TableKeysAreWholeNumbers() const;
    int64_t DeleteByOrderedWalk(const TKeySource& sourceKeys);
    int64_t DeleteByKeyTable(const TKeySource& sourceKeys);
    void CreateKeyTable();
    int64_t LoadKeys(const TKeySource& sourceKeys);
    void DropKeyTable() noexcept;
    void RefuseDeletingEverything(int64_t sourceKeys, int64_t deleted) const;

    TUniConnection& Connection;
    std::string Table;
    std::vector<std::string> KeyColumns;
    TKeyBinder Binder;
};

} // namespace zandolin
