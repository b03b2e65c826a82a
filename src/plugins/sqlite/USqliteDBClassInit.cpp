/*
 * Registers the SQLite provider, logon option, table creator, dialect helper and dictionary with
 * TRttiUtil, each under its unit name, so the database layer can create them by name.
 */
#include "plugins/sqlite/USqliteDBClassInit.h"

#include "base/URttiUtil.h"
#include "platform/uni/SQLiteUniProvider.h"
#include "plugins/sqlite/USqliteDBDictionary.h"
#include "plugins/sqlite/USqliteDBHelper.h"
#include "plugins/sqlite/USqliteDBLogonOption.h"
#include "plugins/sqlite/USqliteTableCreator.h"

namespace zandolin {

void RegisterSqliteDBClasses() {
    TRttiUtil::RegisterClass<TSQLiteUniProvider>("SQLiteUniProvider");
    TRttiUtil::RegisterClass<TSqliteDBLogonOption>("USqliteDBLogonOption");
    TRttiUtil::RegisterClass<TSqliteTableCreator>("USqliteTableCreator");
    TRttiUtil::RegisterClass<TSqliteDBHelper>("USqliteDBHelper");
    TRttiUtil::RegisterClass<TSqliteDBDictionary>("USqliteDBDictionary");
}

} // namespace zandolin
