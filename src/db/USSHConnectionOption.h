#pragma once
// The saved SSH values of a logon: moved to and from the tunnel object, a saved logon's registry key
// and a session file's logon section. The password is kept in plain text in memory only.

#include "base/UObject.h"

#include <string>
#include <string_view>

namespace zandolin {

class TSSHConnection;

class TSSHConnectionOption : public TObject {
    ZANDOLIN_CLASS(TSSHConnectionOption)
public:
    std::string Host;
    int Port = 22;
    std::string UserName;
    bool SavePassword = false;
    std::string Password;
    bool PasswordEncrypted = false; // whether the loaded password text was protected
    // "SSHAcceptNewHostKey": trust a server seen for the first time and record its key.
    bool AcceptNewHostKey = false;

    // Host, port, user, password and AcceptNewHostKey; SavePassword stays with the option.
    void ReadFrom(const TSSHConnection& connection);
    void ApplyTo(TSSHConnection& connection) const;

    // key: the saved logon's registry key. The password is stored only when SavePassword is set.
    void LoadFromRegistry(std::string_view key);
    void SaveToRegistry(std::string_view key) const;
    // A session file's logon section. The password is stored whenever there is one; the file is
    // made readable by its owner only.
    void LoadFromIni(const std::string& fileName, std::string_view section);
    void SaveToIni(const std::string& fileName, std::string_view section) const;

private:
    void UnprotectLoadedPassword();
};

} // namespace zandolin
