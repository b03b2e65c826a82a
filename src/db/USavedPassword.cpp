/*
 * Keeps a saved logon's password under the value names in TSavedPasswordNames and prefers the
 * keyring that TSecretStore::Answering returns. The read path follows the keyring flag when it is
 * set. Otherwise it reads the registry text, decrypts it when it is marked encrypted, and moves it
 * into an answering keyring. The write path records the save flag, the keyring flag, and either an
 * encrypted copy or an empty value.
 */
#include "db/USavedPassword.h"

#include "base/URegistry.h"
#include "base/USecretStore.h"
#include "db/UCryptUtil.h"

namespace zandolin {

namespace {

// A key without the value counts as unset, because existence is checked before ReadBool.
bool ReadFlag(TRegistry& registry, std::string_view name) {
    return registry.ValueExists(name) && registry.ReadBool(name);
}

std::string LabelOf(const std::string& key) {
    return "Zandolin saved logon " + key;
}

// Encrypted is written true even when the stored value is empty; ReadSavedPassword decrypts only
// non-empty text.
void NoteInKeyring(TRegistry& registry, const TSavedPasswordNames& names, bool inKeyring) {
    registry.WriteBool(names.InKeyring, inKeyring);
    registry.WriteBool(names.Encrypted, true);
}

} // namespace

std::string ReadSavedPassword(TRegistry& registry, const std::string& key, const TSavedPasswordNames& names) {
    TSecretStore* keyring = TSecretStore::Answering();
    // With the keyring flag set, the registry text is never read: the result is the keyring's
    // copy, or empty when no keyring answers.
    if (ReadFlag(registry, names.InKeyring))
        return keyring ? keyring->Lookup(key).value_or("") : std::string();
    const std::string stored = registry.ReadString(names.Password);
    const std::string password =
        ReadFlag(registry, names.Encrypted) && !stored.empty() ? DecryptPassword(stored) : stored;
    // When the password is saved and a keyring answers, it moves there: the registry value is
    // emptied and the flags note the keyring.
    if (keyring && !password.empty() && ReadFlag(registry, names.Save)) {
        keyring->Store(key, LabelOf(key), password);
        registry.WriteString(names.Password, "");
        NoteInKeyring(registry, names, true);
    }
    return password;
}

void WriteSavedPassword(TRegistry& registry, const std::string& key, const TSavedPasswordNames& names,
                        bool save, const std::string& password) {
    TSecretStore* keyring = TSecretStore::Answering();
    const bool kept = save && !password.empty();
    const bool inKeyring = kept && keyring;
    if (inKeyring)
        keyring->Store(key, LabelOf(key), password);
    else if (keyring)
        keyring->Remove(key);
    registry.WriteBool(names.Save, save);
    NoteInKeyring(registry, names, inKeyring);
    // Example: save set, password "x", no keyring stores the encrypted text; with a keyring it
    // stores an empty value; with save unset it stores an empty value and removes any keyring
    // entry.
    registry.WriteString(names.Password, kept && !inKeyring ? EncryptPassword(password) : "");
}

std::string SavedPasswordPlace() {
    return TSecretStore::Answering() ? "Password kept in the keyring"
                                     : "Password kept protected in your settings, readable by you only";
}

} // namespace zandolin
