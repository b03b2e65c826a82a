#pragma once
// The first rows of a source as texts, with its column names: what date formats and new tables are
// made from. Read the same way on the session's connection and on a connection that reads ahead.

#include "base/UStringList.h"
#include "formats/UDateFormatParser.h"

namespace zandolin {

class TDataReader;

struct TSourceSample {
    TStringList Columns;
    TSampleRows Rows;
};

// From a reader opened for a sample (OpenFirst); a source that cannot count its rows still gives its
// first rows. Moves only between rows, so nothing is fetched past the last row read.
TSourceSample ReadSourceSample(TDataReader& reader, int maxRows);

} // namespace zandolin
