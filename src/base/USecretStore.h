#pragma once
// Where the window's saved logons keep their passwords when the desktop has a keyring (the Secret
// Service of GNOME and KDE). The program sets the store once at start-up; without one, or while
// none answers, saved passwords stay in the registry store in their protected form.

#include <memory>
#include <optional>
#include <string>

namespace zandolin {

class TSecretStore {
public:
    virtual ~TSecretStore() = default;

    // Whether a keyring answers; asked once, then remembered for the process.
    virtual bool Available() = 0;
    // Stores the secret under the key (replacing one stored before), shown in the keyring's own
    // window by label. Raises Exception with the keyring's reason when it cannot.
    virtual void Store(const std::string& key, const std::string& label, const std::string& secret) = 0;
    // The secret stored under the key; nothing when there is none. Raises when the keyring fails.
    virtual std::optional<std::string> Lookup(const std::string& key) = 0;
    // Removes the secret stored under the key, when there is one.
    virtual void Remove(const std::string& key) = 0;

    // The process's store, or nullptr when none was set.
    static TSecretStore* Current();
    static void SetCurrent(std::unique_ptr<TSecretStore> store);
    // The current store when one is set and answers, else nullptr.
    static TSecretStore* Answering();
};

} // namespace zandolin
