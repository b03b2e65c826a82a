#pragma once
// What a "Refresh" of one table does, decided before its rows are read: copy the whole table (the
// first run, or when the saved state does not fit) or only the rows that changed since the last
// run, which rows of the destination to delete, and the state to keep for the next run.

#include "engine/URefreshState.h"

#include <functional>
#include <string>
#include <vector>

namespace zandolin {

class TUniFields;

struct TRefreshPlan {
    // false: the whole table is copied and swapped in, as by an atomic "Replace".
    bool Incremental = false;
    // The destination's key columns, in key order: changed rows are upserted by them, and deleted
    // rows found by them.
    std::vector<std::string> KeyColumns;
    // The position of each key column among the source's selected columns.
    std::vector<int> KeyPositions;
    // Delete the rows whose key the source no longer has.
    bool FindDeletes = false;
    // Streams the source's keys (the key columns, in the order of KeyColumns) to `row`; in key order
    // when `ordered`.
    std::function<void(bool ordered, const std::function<void(const TUniFields&)>& row)> ReadSourceKeys;
    // One key column of whole numbers on the source, so keys compare in the same order on both sides.
    bool WholeNumberKey = false;
    // Set when the source says which rows it deleted since the last run (Change Tracking): streams
    // their keys, as ReadSourceKeys does, instead of every key to compare.
    std::function<void(const std::function<void(const TUniFields&)>& row)> ReadDeletedKeys;
    // Set for Change Tracking: raises when the source dropped changes the run was to read while it
    // read them (the changes read may be incomplete); asked before the run commits.
    std::function<void()> ConfirmChangesKept;
    // Saved with the rows when the run ends cleanly; the table's columns are filled in then.
    TRefreshStateRow State;
};

} // namespace zandolin
