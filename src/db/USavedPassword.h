#pragma once
// The password of a saved logon in the registry store: kept in the desktop's keyring when one
// answers (the store then notes that and holds no password), else in the protected form, which
// hides it from a glance only: the store's mode (0600) is its protection.

#include <string>
#include <string_view>

namespace zandolin {

class TRegistry;

// The value names of one password in a saved logon's key.
struct TSavedPasswordNames {
    std::string_view Save;      // "Save Password"
    std::string_view Encrypted; // "PasswordEncrypted"
    std::string_view Password;  // "Password"
    std::string_view InKeyring; // "PasswordInKeyring"
};

// The saved password of the opened key (empty when none is saved, or when it is in a keyring that
// does not answer now). A protected password moves into the keyring when one answers.
std::string ReadSavedPassword(TRegistry& registry, const std::string& key, const TSavedPasswordNames& names);

// Saves the password (when save is set and there is one) into the keyring when one answers, else in
// the protected form, and notes which; removes it from the keyring when it is not saved.
void WriteSavedPassword(TRegistry& registry, const std::string& key, const TSavedPasswordNames& names,
                        bool save, const std::string& password);

// Where saved passwords are kept now, for the logon windows.
std::string SavedPasswordPlace();

} // namespace zandolin
