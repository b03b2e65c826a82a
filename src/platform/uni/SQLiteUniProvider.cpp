/*
 * Opens each SQLite session of this provider by handing the connect parameters to the SQLite
 * driver's session.
 */
#include "platform/uni/SQLiteUniProvider.h"

#include "platform/uni/USqliteDriver.h"

namespace zandolin {

std::unique_ptr<TUniDriverConnection> TSQLiteUniProvider::OpenSession(const TUniConnectParams& params) const {
    return TSqliteSession::Open(params);
}

} // namespace zandolin
