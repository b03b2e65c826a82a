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
    // "Windows Authentication" or "SQL Server Authentication" ("server" on the command line).
    std::string Authentication;

    std::string GetDBName() const override;
    bool Validate() override;
    void ReadFromConnection(TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    std::string GetCmdLineText() const override;
    void LoadFromCmdLine(const TStringList& params) override;
    TLogonKeys GetCmdLineKeys() const override;

    bool IsServerAuthentication() const;

protected:
    void ReadRegistryValues(TRegistry& registry, const std::string& key) override;
    void WriteRegistryValues(TRegistry& registry, const std::string& key) override;
    void ReadIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;
    void WriteIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;
};

} // namespace zandolin
