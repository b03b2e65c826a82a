#pragma once
// The "SQLite" provider: database files through the SQLite C API, encrypted ones through SQLCipher.

#include "platform/uni/UUniProvider.h"

namespace zandolin {

class TSQLiteUniProvider : public TUniProvider {
    ZANDOLIN_CLASS(TSQLiteUniProvider)
public:
    using TUniProvider::TUniProvider;

    std::string_view GetProviderName() const override { return "SQLite"; }
    std::unique_ptr<TUniDriverConnection> OpenSession(const TUniConnectParams& params) const override;
};

} // namespace zandolin
