/*
 * Checks, before a table copy is loaded, whether the disk of the main SQLite file plus the file's
 * free pages can hold the new copy. CheckRoomForCopy finds the main file's path, asks RoomToGrow
 * for the room left on its disk, and estimates the copy from the table's stored size (read through
 * dbstat) and the source's row count. It then adds freelist pages times page size to the room and
 * throws a message with both sizes in one unit when the estimate is larger. A database without a
 * file, or a negative room from RoomToGrow, skips the check.
 */
#include "plugins/sqlite/USqliteCopyRoom.h"

#include "base/UDiskSpace.h"
#include "base/UException.h"
#include "base/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "plugins/sqlite/USqliteDBHelper.h"

#include <fmt/format.h>
#include <vector>

namespace zandolin {

namespace {

int64_t PragmaNumber(TUniConnection& connection, std::string_view pragma) {
    int64_t number = 0;
    ForEachRow(connection, "PRAGMA main." + std::string(pragma),
               [&](const TUniFields& row) { number = row[0].AsLargeInt(); });
    return number;
}

// Empty for a database in memory or a temporary one.
std::string MainFileName(TUniConnection& connection) {
    std::string fileName;
    // database_list rows are seq, name, file: column 1 is the schema name and column 2 its file
    // path.
    ForEachRow(connection, "PRAGMA database_list", [&](const TUniFields& row) {
        if (row[1].AsString() == "main")
            fileName = row[2].AsString();
    });
    return fileName;
}

// The table's own rows are the cells of its leaf pages; its indexes add their pages.
TStoredTable MeasureStoredTable(TUniConnection& connection, const std::string& table) {
    const TSqliteDBHelper helper;
    std::vector<std::string> indexes;
    // Index names are gathered first; COLLATE NOCASE makes tbl_name match the table name whatever
    // its case.
    ForEachRow(connection,
               "SELECT name FROM main.sqlite_master WHERE type = 'index' AND tbl_name = " +
                   helper.StringLiteral(table) + " COLLATE NOCASE",
               [&](const TUniFields& row) { indexes.push_back(row[0].AsString()); });
    TStoredTable stored;
    // dbstat gives one row per page of the named b-tree: summing pgsize gives the bytes, summing
    // ncell over leaf pages the rows. For example, three 4096-byte leaf pages of 50 cells each
    // plus one interior page give Bytes 16384 and Rows 150; coalesce turns no pages into 0 and 0.
    ForEachRow(
        connection,
        "SELECT coalesce(sum(pgsize), 0), coalesce(sum(CASE WHEN pagetype = 'leaf' THEN ncell END), 0) "
        "FROM dbstat('main') WHERE name = " +
            helper.StringLiteral(table),
        [&](const TUniFields& row) {
            stored.Bytes = row[0].AsLargeInt();
            stored.Rows = row[1].AsLargeInt();
        });
    // Index pages add to Bytes but not to Rows, so the bytes per row derived later carry each
    // row's index overhead too.
    for (const std::string& index : indexes)
        ForEachRow(connection,
                   "SELECT coalesce(sum(pgsize), 0) FROM dbstat('main') WHERE name = " +
                       helper.StringLiteral(index),
                   [&](const TUniFields& row) { stored.Bytes += row[0].AsLargeInt(); });
    return stored;
}

// A SQLite built without the page statistics (some encrypting builds) leaves the sample's guess.
TStoredTable StoredTableOrNothing(TUniConnection& connection, const std::string& table) {
    // Any Exception from the measure yields a zero TStoredTable, which EstimateCopyBytes treats as
    // a table without rows.
    try {
        return MeasureStoredTable(connection, table);
    } catch (const Exception& error) {
        TLog::GetLogger().Debug(
            "The size of {} on disk is not known, its copy is guessed from the source: {}", table,
            error.Message());
        return {};
    }
}

// Both numbers in one unit, so they compare at a glance.
std::pair<std::string, std::string> SizeTexts(int64_t needed, int64_t room) {
    constexpr double MB = 1024.0 * 1024.0;
    constexpr double GB = MB * 1024.0;
    // GB only once the larger figure reaches 10 GB: 12 GB needed with 9 GB of room reads 12.0 GB
    // and 9.0 GB, while 500 MB and 2 GB read 500.0 MB and 2048.0 MB.
    const double unit = std::max(needed, room) >= 10 * GB ? GB : MB;
    const char* name = unit == GB ? "GB" : "MB";
    return {fmt::format("{:.1f} {}", needed / unit, name), fmt::format("{:.1f} {}", room / unit, name)};
}

std::string NoRoomMessage(const std::string& table, const std::string& fileName, int64_t needed, int64_t room,
                          bool refresh) {
    const auto [neededText, roomText] = SizeTexts(needed, room);
    // A replace can fall back to AtomicReplace=0; a refresh has no such way out, so its hint only
    // asks for room.
    const std::string wayOut =
        refresh ? "Make room there: a refresh that copies the whole table keeps the old one until the copy "
                  "is in."
                : "Make room there, or set AtomicReplace=0 for the table: it is then emptied and loaded in "
                  "place, without a second copy (readers see it half loaded meanwhile).";
    return fmt::format("{} of {}: the new copy of the table needs about {} on the disk of {}, which has {} "
                       "free for it. {}",
                       refresh ? "Refresh" : "Replace", table, neededText, fileName, roomText, wayOut);
}

} // namespace

// A negative Rows means the source cannot count its rows. Otherwise, with integer division: 20 MB
// over 100000 rows today is 209 bytes a row, times 250000 source rows gives 52250000 bytes. With
// no rows today the source's BytesPerRow is used instead.
int64_t EstimateCopyBytes(const TStoredTable& today, const TSourceSize& source) {
    if (source.Rows < 0)
        return today.Bytes;
    const int64_t bytesPerRow = today.Rows > 0 ? today.Bytes / today.Rows : source.BytesPerRow;
    return source.Rows * bytesPerRow;
}

void CheckRoomForCopy(TUniConnection& connection, const std::string& table, const TSourceSize& source,
                      bool refresh) {
    // An empty path means an in-memory or temporary database, with no disk file to check.
    const std::string fileName = MainFileName(connection);
    if (fileName.empty())
        return;
    const int64_t disk = RoomToGrow(fileName);
    // A negative room from RoomToGrow skips the check instead of comparing against it.
    if (disk < 0)
        return;
    const int64_t needed = EstimateCopyBytes(StoredTableOrNothing(connection, table), source);
    // Pages the file has freed are taken again before it grows.
    const int64_t room =
        disk + PragmaNumber(connection, "freelist_count") * PragmaNumber(connection, "page_size");
    TLog::GetLogger().Debug("Copy of {}: about {} bytes needed, {} bytes of room", table, needed, room);
    if (needed > room)
        throw Exception(NoRoomMessage(table, fileName, needed, room, refresh));
}

} // namespace zandolin
