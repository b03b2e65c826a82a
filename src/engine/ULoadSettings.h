#pragma once
// How a table is replaced and refreshed, beside its load type: the session's [Load] keys
// "AtomicReplace", "RefreshColumn", "RefreshOverlap" and "RefreshDeletes".

#include <string>

namespace zandolin {

struct TLoadSettings {
    // "Replace" loads a shadow table and swaps it in when every row is in, so the table is never
    // seen half loaded; off, the table is emptied first (for a table larger than the free disk).
    bool AtomicReplace = true;
    // The column that tells changed rows for "Refresh" when the table has no rowversion column: an
    // increasing number or a modification time.
    std::string RefreshColumn;
    // "Refresh" deletes the rows whose key the source no longer has.
    bool RefreshDeletes = true;
    // Seconds before the last mark of a RefreshColumn of times that are read again: a row's time is
    // written when it changes, and its transaction may commit after a refresh read past that time.
    int RefreshOverlap = 300;

    bool operator==(const TLoadSettings&) const = default;
};

} // namespace zandolin
