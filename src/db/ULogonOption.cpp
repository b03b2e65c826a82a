/*
 * Keeps logon options in a registry sub-key per saved logon under the kind's GetRegistryKey, in a
 * section of a session file, and as last-used names on the kind's key. Load and Save open the
 * store and hand it to the virtual Read/Write values methods, which subclasses extend after
 * calling these. The registry password goes through the saved-password helpers, while a session
 * file always stores it encrypted.
 */
#include "db/ULogonOption.h"

#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "base/UStrUtil.h"
#include "base/UStringList.h"
#include "db/UCryptUtil.h"
#include "db/USavedPassword.h"

#include <filesystem>

namespace zandolin {
namespace {

constexpr TSavedPasswordNames SavedPasswordNames{"Save Password", "PasswordEncrypted", "Password",
                                                 "PasswordInKeyring"};

std::string ReadPassword(std::string_view stored, bool encrypted) {
    // An empty stored text is returned as it is rather than decrypted.
    return encrypted && !stored.empty() ? DecryptPassword(stored) : std::string(stored);
}

} // namespace

std::string TLogonOption::GetDescription() const {
    return {};
}

std::string TLogonOption::GetItemKey(std::string_view name) const {
    // A "\" in a name would otherwise open nested sub-keys, so it is escaped: "a\b" is stored as
    // "a//b".
    return GetRegistryKey() + "\\" + EscapeName(name);
}

std::string TLogonOption::EscapeName(std::string_view name) {
    return ReplaceAll(name, "\\", "//");
}

std::string TLogonOption::UnescapeName(std::string_view name) {
    // Both forms read back as "\", so a name that really held "//" also comes back with "\".
    return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

void TLogonOption::GetSavedNames(TStringList& list) const {
    list.Clear();
    TRegistry registry;
    // If the kind's key cannot be opened the list stays empty.
    if (!registry.OpenKey(GetRegistryKey(), true))
        return;
    std::vector<std::string> keys;
    registry.GetKeyNames(keys);
    for (const std::string& key : keys)
        if (key != "LastTime")
            list.Add(UnescapeName(key));
}

std::string TLogonOption::GetLastName(std::string_view side) const {
    TRegistry registry;
    if (!registry.OpenKey(GetRegistryKey(), true))
        return {};
    // The last used name is a value of the kind's key: side "Source" reads "LastSourceServer" and
    // side "" reads "LastServer".
    return registry.ReadString("Last" + std::string(side) + "Server");
}

void TLogonOption::SetLastName(std::string_view name, std::string_view side) const {
    TRegistry registry;
    if (registry.OpenKey(GetRegistryKey(), true))
        registry.WriteString("Last" + std::string(side) + "Server", name);
}

void TLogonOption::LoadFromRegistry(std::string_view name) {
    TRegistry registry;
    std::string key = GetItemKey(name);
    if (registry.OpenKey(key, true))
        ReadRegistryValues(registry, key);
}

void TLogonOption::SaveToRegistry(std::string_view name) {
    TRegistry registry;
    std::string key = GetItemKey(name);
    if (registry.OpenKey(key, true))
        WriteRegistryValues(registry, key);
}

void TLogonOption::LoadFromIni(std::string_view fileName, std::string_view section) {
    // The path is made absolute first, and that full name is what ReadIniValues receives.
    std::string fullName = std::filesystem::absolute(std::filesystem::path(fileName)).string();
    TMyIniFile ini(fullName);
    ReadIniValues(ini, fullName, std::string(section));
}

void TLogonOption::SaveToIni(std::string_view fileName, std::string_view section) {
    // Unlike LoadFromIni, the name is used as given, not made absolute.
    std::string name(fileName);
    TMyIniFile ini(name);
    ini.SetFileMode(0600); // the section holds a protected password
    WriteIniValues(ini, name, std::string(section));
}

void TLogonOption::ReadRegistryValues(TRegistry& registry, const std::string& key) {
    // A missing value reads as false instead of being read.
    SavePassword = registry.ValueExists("Save Password") && registry.ReadBool("Save Password");
    PasswordEncrypted = registry.ValueExists("PasswordEncrypted") && registry.ReadBool("PasswordEncrypted");
    // The saved-password helper gets the sub-key's path along with the opened registry and the
    // value names above.
    Password = ReadSavedPassword(registry, key, SavedPasswordNames);
}

void TLogonOption::WriteRegistryValues(TRegistry& registry, const std::string& key) {
    WriteSavedPassword(registry, key, SavedPasswordNames, SavePassword, Password);
}

void TLogonOption::ReadIniValues(TMyIniFile& ini, const std::string&, const std::string& section) {
    SavePassword = ini.ReadBool(section, "SavePassword", false);
    PasswordEncrypted = ini.ReadBool(section, "PasswordEncrypted", false);
    // The encrypted flag is read first because it decides whether the stored password is
    // decrypted.
    Password = ReadPassword(ini.ReadString(section, "Password", ""), PasswordEncrypted);
}

void TLogonOption::WriteIniValues(TMyIniFile& ini, const std::string&, const std::string& section) {
    // A session file keeps the password whatever SavePassword says: it must log on unattended.
    ini.WriteBool(section, "SavePassword", SavePassword);
    // The flag is written as true even for an empty password, which is stored empty, and
    // ReadPassword then skips decryption.
    ini.WriteBool(section, "PasswordEncrypted", true);
    ini.WriteString(section, "Password", Password.empty() ? "" : EncryptPassword(Password));
}

} // namespace zandolin
