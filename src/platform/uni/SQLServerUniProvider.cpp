#include "platform/uni/SQLServerUniProvider.h"

#include "platform/uni/UUniError.h"

namespace zandolin {

std::unique_ptr<TUniDriverConnection> TSQLServerUniProvider::OpenSession(const TUniConnectParams&) const {
    throw EUniError("The SQL Server provider is not available yet");
}

} // namespace zandolin
