#pragma once
// The SQL Server logon: server, port, database and the authentication mode, with the user name and
// password of SQL Server authentication.

#include "db/UDBLogonOption.h"

namespace zandolin {

class TMsSqlDBLogonOption : public TDBLogonOption {
    ZANDOLIN_CLASS(TMsSqlDBLogonOption)
public:
    std::string Server;
    std::string Port;
    std::string Database;
    // "Windows Authentication" or "SQL Server Authentication" ("server" on the command line). Windows
    // authentication with a DOMAIN\user name logs on with NTLM, with UserName and Password.
    std::string Authentication;
    // How the connection is made; each is stored under its name in a session section and a saved
    // logon, is a provider option of the same name, and has a command-line key (GetCmdLineKeys).
    // Empty keeps the default.
    std::string Driver;                 // the ODBC driver, FreeTDS by default
    std::string Encrypt;                // TLS: off, request or require
    std::string TrustServerCertificate; // a boolean: take the server's certificate unchecked
    std::string CAFile;                 // the certificate authorities to check it with
    std::string LoginTimeout;           // seconds to connect and log in (15)
    std::string QueryTimeout;           // seconds to wait for the server's next answer (600, 0: no limit)
    std::string ApplicationName;        // the program name the server shows for the session

    std::string GetDBName() const override;
    bool Validate() override;
    void ReadFromConnection(TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    std::string GetCmdLineText() const override;
    void LoadFromCmdLine(const TStringList& params) override;
    TLogonKeys GetCmdLineKeys() const override;
    std::string LogonFailureHint() const override;

    bool IsServerAuthentication() const;
    // Windows authentication with a DOMAIN\user name.
    bool UsesNtlm() const;

protected:
    void ReadRegistryValues(TRegistry& registry, const std::string& key) override;
    void WriteRegistryValues(TRegistry& registry, const std::string& key) override;
    void ReadIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;
    void WriteIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;

private:
    std::string ConnectionSettingsText() const;
};

} // namespace zandolin
