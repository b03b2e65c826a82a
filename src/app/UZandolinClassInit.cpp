/*
 * Registers the database and conversion classes of both database plug-ins and the DB-to-DB session
 * classes; date rendering is set separately, by BuildParts from WantsDateTimeAsText.
 */
#include "app/UZandolinClassInit.h"

#include "plugins/mssql/UMsSqlConvertClassInit.h"
#include "plugins/mssql/UMsSqlDBClassInit.h"
#include "plugins/sqlite/USqliteConvertClassInit.h"
#include "plugins/sqlite/USqliteDBClassInit.h"
#include "session/UDBToDBSessionObjectFactory.h"

namespace zandolin {

void RegisterZandolinClasses() {
    RegisterMsSqlDBClasses();
    RegisterSqliteDBClasses();
    RegisterMsSqlConvertClasses();
    RegisterSqliteConvertClasses();
    RegisterDBToDBSessionClasses();
}

} // namespace zandolin
