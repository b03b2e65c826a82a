#pragma once
// The desktop's keyring through the Secret Service on the session bus (libsecret): the secret store
// of the window's saved logons.

#include "base/USecretStore.h"

namespace zandolin {

class TSecretServiceStore : public TSecretStore {
public:
    bool Available() override;
    void Store(const std::string& key, const std::string& label, const std::string& secret) override;
    std::optional<std::string> Lookup(const std::string& key) override;
    void Remove(const std::string& key) override;

private:
    std::optional<bool> Answers; // asked once: a missing bus or service does not come back in a run
};

} // namespace zandolin
