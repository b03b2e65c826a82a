/*
 * Makes the SQLite writer and date-format parser creatable by name, registering each with
 * TRttiUtil under its unit name.
 */
#include "plugins/sqlite/USqliteConvertClassInit.h"

#include "base/URttiUtil.h"
#include "formats/UDateFormatParser.h"
#include "plugins/sqlite/USqliteWriter.h"

namespace zandolin {

void RegisterSqliteConvertClasses() {
    TRttiUtil::RegisterClass<TSqliteWriter>("USqliteWriter");
    TRttiUtil::RegisterClass<TSqliteDateFormatParser>("USqliteDateFormatParser");
}

} // namespace zandolin
