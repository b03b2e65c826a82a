#include "plugins/sqlite/USqliteWriter.h"

namespace zandolin {

void TSqliteWriter::SelectWriteMode() {
    WriteMode = "one_by_one";
}

} // namespace zandolin
