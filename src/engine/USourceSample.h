#pragma once
// The first rows of a source as texts, with its column names: what date formats and new tables are
// made from. Read the same way on the session's connection and on a connection that reads ahead.

#include "base/UStringList.h"
#include "formats/UDateFormatParser.h"

#include <cstdint>

namespace zandolin {

class TDataReader;

struct TSourceSample {
    TStringList Columns;
    TSampleRows Rows;
};

// From a reader opened for a sample (OpenFirst); a source that cannot count its rows still gives its
// first rows. Moves only between rows, so nothing is fetched past the last row read.
TSourceSample ReadSourceSample(TDataReader& reader, int maxRows);

// The bytes an average row of the sample takes in a SQLite table: its values' texts, a byte each
// for the row header and a few for the row's key and cell. 0 for an empty sample. A binary value,
// shown as hex, counts twice its size: the guess errs on the side of more room.
int64_t StoredBytesPerRow(const TSampleRows& rows);

} // namespace zandolin
