#pragma once
// The "SQL Server" provider: SQL Server through an ODBC driver (FreeTDS unless the connection names
// another in its "Driver" option).

#include "platform/uni/UUniProvider.h"

namespace zandolin {

class TSQLServerUniProvider : public TUniProvider {
    ZANDOLIN_CLASS(TSQLServerUniProvider)
public:
    using TUniProvider::TUniProvider;

    std::string_view GetProviderName() const override { return "SQL Server"; }
    std::unique_ptr<TUniDriverConnection> OpenSession(const TUniConnectParams& params) const override;
};

} // namespace zandolin
