#pragma once
// The SQLite logon: the database file, its password when it is encrypted, and the Unicode switch.

#include "db/UDBLogonOption.h"

namespace zandolin {

class TSqliteDBLogonOption : public TDBLogonOption {
    ZANDOLIN_CLASS(TSqliteDBLogonOption)
public:
    std::string Database; // the path of the database file

    std::string GetDBName() const override;
    bool Validate() override;
    void ReadFromConnection(TUniConnection& connection) override;
    void ApplyToConnection(TUniConnection& connection) override;
    void PrepareConnection(TUniConnection& connection) override;
    void AllowNewDatabase(TUniConnection& connection) override;
    std::string GetCmdLineText() const override;
    void LoadFromCmdLine(const TStringList& params) override;
    TLogonKeys GetCmdLineKeys() const override;

protected:
    void ReadRegistryValues(TRegistry& registry, const std::string& key) override;
    void WriteRegistryValues(TRegistry& registry, const std::string& key) override;
    void ReadIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;
    void WriteIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;
};

} // namespace zandolin
