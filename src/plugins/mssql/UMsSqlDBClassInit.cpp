/*
 * Registers five SQL Server database-layer classes with TRttiUtil, each under the name string
 * given beside it: the Uni provider, logon option, table creator, helper and dictionary.
 */
#include "plugins/mssql/UMsSqlDBClassInit.h"

#include "base/URttiUtil.h"
#include "platform/uni/SQLServerUniProvider.h"
#include "plugins/mssql/UMsSqlDBDictionary.h"
#include "plugins/mssql/UMsSqlDBHelper.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/mssql/UMsSqlTableCreator.h"

namespace zandolin {

void RegisterMsSqlDBClasses() {
    TRttiUtil::RegisterClass<TSQLServerUniProvider>("SQLServerUniProvider");
    TRttiUtil::RegisterClass<TMsSqlDBLogonOption>("UMsSqlDBLogonOption");
    TRttiUtil::RegisterClass<TMsSqlTableCreator>("UMsSqlTableCreator");
    TRttiUtil::RegisterClass<TMsSqlDBHelper>("UMsSqlDBHelper");
    TRttiUtil::RegisterClass<TMsSqlDBDictionary>("UMsSqlDBDictionary");
}

} // namespace zandolin
