#pragma once
// One pair of a batch: a source table, the destination table it goes to, and whether it takes part.
// Pairs are stored in the "TableMaps" text: entries joined by "|", each "-1" or "0" + ";" + source
// name + ";" + destination name.

#include "base/UException.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandolin {

// The destination name of a table that is created, named after its source, when its pair runs.
inline constexpr std::string_view ToBeCreated = "To Be Created";

struct TItemMapItem {
    bool Include = true;
    std::string SourceName;
    std::string DestName; // a table name, or "To Be Created" in any letter case

    bool operator==(const TItemMapItem&) const = default;
};

using TItemMapItems = std::vector<TItemMapItem>;

// A "TableMaps" (or field map) text that cannot be read.
class EItemMapError : public Exception {
public:
    using Exception::Exception;
};

// A flag of a map text: a number (true unless 0) or "True"/"False" in any letter case.
bool TryReadMapFlag(std::string_view text, bool& value);

// The entries of a "TableMaps" text, included or not. Older files used "#" where a text without
// any ";" holds one. Raises EItemMapError for an entry whose flag does not read as one or that
// has fewer than minFields fields; an empty text is one empty entry and so raises too.
TItemMapItems ReadTableMaps(std::string_view text, int minFields = 3);
std::string WriteTableMaps(const TItemMapItems& items);

// "#" read as ";" in a map text that has no ";" at all (the separator of older files).
std::string NormalizeMapSeparators(std::string_view text);

} // namespace zandolin
