#include "platform/uni/UUniProvider.h"

#include "platform/uni/SQLServerUniProvider.h"
#include "platform/uni/SQLiteUniProvider.h"
#include "platform/uni/USqlText.h"

namespace zandolin {

const TUniProvider* FindUniProvider(std::string_view providerName) {
    static const TSQLServerUniProvider sqlServer;
    static const TSQLiteUniProvider sqlite;
    static const TUniProvider* const providers[] = {&sqlServer, &sqlite};
    for (const TUniProvider* provider : providers)
        if (SameText(provider->GetProviderName(), providerName))
            return provider;
    return nullptr;
}

} // namespace zandolin
