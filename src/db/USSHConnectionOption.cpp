/*
 * Keeps a logon's SSH settings and moves them between a TSSHConnection, the registry and a session
 * ini file. The registry path passes the password to the saved-password helpers under the logon's
 * key with "\SSH" added. The ini path always writes the password encrypted and decrypts it after
 * reading. ReadFrom and ApplyTo copy only host, port, user, password and AcceptNewHostKey;
 * authentication kind and ports stay as they are.
 */
#include "db/USSHConnectionOption.h"

#include "base/UMyIniFile.h"
#include "base/URegistry.h"
#include "db/UCryptUtil.h"
#include "db/USSHConnection.h"
#include "db/USavedPassword.h"

#include <filesystem>

namespace zandolin {

namespace {

// The registry and the ini file use the same value names.
constexpr std::string_view HostName = "SSHHost";
constexpr std::string_view PortName = "SSHPort";
constexpr std::string_view UserNameName = "SSHUserName";
constexpr std::string_view SavePasswordName = "SSHSavePassword";
constexpr std::string_view PasswordEncryptedName = "SSHPasswordEncrypted";
constexpr std::string_view PasswordName = "SSHPassword";
constexpr TSavedPasswordNames SavedPasswordNames{SavePasswordName, PasswordEncryptedName, PasswordName,
                                                 "SSHPasswordInKeyring"};
constexpr std::string_view AcceptNewHostKeyName = "SSHAcceptNewHostKey";

constexpr int DefaultPort = 22;
// Owner read and write only, since the file holds the password.
constexpr mode_t OwnerOnly = 0600;

std::string Protect(const std::string& password) {
    // An empty password stays empty, and UnprotectLoadedPassword then leaves it alone.
    return password.empty() ? std::string() : EncryptPassword(password);
}

// The tunnel's password beside the database's in the keyring.
std::string KeyringKey(std::string_view key) {
    return std::string(key) + "\\SSH";
}

} // namespace

void TSSHConnectionOption::ReadFrom(const TSSHConnection& connection) {
    Host = connection.Host;
    Port = connection.Port;
    UserName = connection.UserName;
    Password = connection.Password;
    AcceptNewHostKey = connection.AcceptNewHostKey;
}

void TSSHConnectionOption::ApplyTo(TSSHConnection& connection) const {
    connection.Host = Host;
    connection.Port = Port;
    connection.UserName = UserName;
    connection.Password = Password;
    connection.AcceptNewHostKey = AcceptNewHostKey;
}

// Values a saved logon lacks (edited or older data) read as a session file's defaults.
void TSSHConnectionOption::LoadFromRegistry(std::string_view key) {
    TRegistry registry;
    registry.OpenKey(key, true);
    auto readBool = [&](std::string_view name) {
        // A missing flag reads as false.
        return registry.ValueExists(name) && registry.ReadBool(name);
    };
    Host = registry.ReadString(HostName);
    // A missing port reads as 22, the SSH default.
    Port = registry.ValueExists(PortName) ? registry.ReadInteger(PortName) : DefaultPort;
    UserName = registry.ReadString(UserNameName);
    SavePassword = readBool(SavePasswordName);
    PasswordEncrypted = readBool(PasswordEncryptedName);
    // The password goes through the shared saved-password helper under the SSH keyring key, with
    // the value names grouped in SavedPasswordNames.
    Password = ReadSavedPassword(registry, KeyringKey(key), SavedPasswordNames);
    AcceptNewHostKey = readBool(AcceptNewHostKeyName);
}

void TSSHConnectionOption::SaveToRegistry(std::string_view key) const {
    TRegistry registry;
    registry.OpenKey(key, true);
    registry.WriteString(HostName, Host);
    registry.WriteInteger(PortName, Port);
    registry.WriteString(UserNameName, UserName);
    WriteSavedPassword(registry, KeyringKey(key), SavedPasswordNames, SavePassword, Password);
    registry.WriteBool(AcceptNewHostKeyName, AcceptNewHostKey);
}

void TSSHConnectionOption::LoadFromIni(const std::string& fileName, std::string_view section) {
    TMyIniFile ini(std::filesystem::absolute(fileName).string());
    Host = ini.ReadString(section, HostName, "");
    Port = ini.ReadInteger(section, PortName, DefaultPort);
    UserName = ini.ReadString(section, UserNameName, "");
    SavePassword = ini.ReadBool(section, SavePasswordName, false);
    PasswordEncrypted = ini.ReadBool(section, PasswordEncryptedName, false);
    Password = ini.ReadString(section, PasswordName, "");
    AcceptNewHostKey = ini.ReadBool(section, AcceptNewHostKeyName, false);
    // Decryption runs only after PasswordEncrypted has been read.
    UnprotectLoadedPassword();
}

// A session file keeps the password whatever SavePassword says, so that it runs unattended.
void TSSHConnectionOption::SaveToIni(const std::string& fileName, std::string_view section) const {
    TMyIniFile ini(fileName);
    ini.SetFileMode(OwnerOnly);
    TIniUpdate update(ini);
    ini.WriteString(section, HostName, Host);
    ini.WriteInteger(section, PortName, Port);
    ini.WriteString(section, UserNameName, UserName);
    ini.WriteBool(section, SavePasswordName, SavePassword);
    // Always true, matching Protect; an empty password is written empty and reads back empty.
    ini.WriteBool(section, PasswordEncryptedName, true);
    ini.WriteString(section, PasswordName, Protect(Password));
    ini.WriteBool(section, AcceptNewHostKeyName, AcceptNewHostKey);
}

void TSSHConnectionOption::UnprotectLoadedPassword() {
    // Only a non-empty password marked encrypted is decrypted; a plain one stays as it was read.
    if (PasswordEncrypted && !Password.empty())
        Password = DecryptPassword(Password);
}

} // namespace zandolin
