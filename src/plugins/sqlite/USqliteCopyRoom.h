#pragma once
// The room on disk a new copy of a SQLite table needs, measured before a Replace or a whole Refresh
// loads the copy beside the table it replaces: the old table's pages stay taken until the swap, so
// a disk without room for both is found out at once, with both numbers, instead of when it is full
// after the copy.

#include "engine/UDataWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandolin {

class TUniConnection;

// A table with its indexes as the file holds it today.
struct TStoredTable {
    int64_t Bytes = 0;
    int64_t Rows = 0;
};

// The bytes a copy of the source takes: its rows at the size a row of the table takes today, or,
// for a table without rows, at the size the source's sample suggests; the table's size today when
// the source cannot count its rows. 0 when nothing tells.
int64_t EstimateCopyBytes(const TStoredTable& today, const TSourceSize& source);

// Raises, before anything is written, when the copy of `table` (main database) is estimated to need
// more than the free pages of the file and the room its disk leaves it. `refresh`: the copy is a
// refresh's, which has no in-place way out.
void CheckRoomForCopy(TUniConnection& connection, const std::string& table, const TSourceSize& source,
                      bool refresh);

} // namespace zandolin
