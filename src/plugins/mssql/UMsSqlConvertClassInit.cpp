/*
 * Registers two SQL Server conversion classes with TRttiUtil, each under the name string given
 * beside it.
 */
#include "plugins/mssql/UMsSqlConvertClassInit.h"

#include "base/URttiUtil.h"
#include "formats/UDateFormatParser.h"
#include "plugins/mssql/UMsSqlWriter.h"

namespace zandolin {

void RegisterMsSqlConvertClasses() {
    TRttiUtil::RegisterClass<TMsSqlWriter>("UMsSqlWriter");
    TRttiUtil::RegisterClass<TMsSqlDateFormatParser>("UMsSqlDateFormatParser");
}

} // namespace zandolin
