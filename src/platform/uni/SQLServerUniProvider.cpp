/*
 * Opens each SQL Server session of this provider by handing the connect parameters to the ODBC
 * session.
 */
#include "platform/uni/SQLServerUniProvider.h"

#include "platform/uni/UOdbcDriver.h"

namespace zandolin {

std::unique_ptr<TUniDriverConnection>
TSQLServerUniProvider::OpenSession(const TUniConnectParams& params) const {
    return TOdbcSession::Open(params);
}

} // namespace zandolin
