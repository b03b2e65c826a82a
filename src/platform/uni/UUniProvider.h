#pragma once
// Provider components: one class per kind of database, known by its provider name. A connection
// finds its provider by name and asks it to open a session.

#include "base/UObject.h"
#include "platform/uni/UUniDriver.h"

#include <memory>
#include <string_view>

namespace zandolin {

class TUniProvider : public TComponent {
    ZANDOLIN_CLASS(TUniProvider)
public:
    using TComponent::TComponent;

    // "SQL Server", "SQLite".
    virtual std::string_view GetProviderName() const = 0;
    virtual std::unique_ptr<TUniDriverConnection> OpenSession(const TUniConnectParams& params) const = 0;
};

// The provider named `providerName` (without regard to case); nullptr when there is none.
const TUniProvider* FindUniProvider(std::string_view providerName);

} // namespace zandolin
