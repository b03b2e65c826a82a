#pragma once
// The writer into a SQLite table: every load type goes row by row.

#include "engine/UUniDBWriter.h"

namespace zandolin {

class TSqliteWriter : public TUniDBWriter {
    ZANDOLIN_CLASS(TSqliteWriter)

protected:
    void SelectWriteMode() override;
};

} // namespace zandolin
