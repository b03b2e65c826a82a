#pragma once
// The logon option of a database: what a user enters to log on to one database kind, moved between
// the logon window, the connection, the registry store, a session file and the command line.
// Per-database subclasses add their own fields and stores.

#include "db/ULogonOption.h"

#include <memory>

namespace zandolin {

class TSSHConnection;
class TSSHConnectionOption;
class TUniConnection;

class TDBLogonOption : public TLogonOption {
    ZANDOLIN_CLASS(TDBLogonOption)
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    // "True"/"False", or "0" when a saved logon had no such value.
    std::string UseUnicode = "False";
    bool UseSSH = false;
    std::string UserName;
    TSSHConnectionOption& SSHOption() const { return *FSSHOption; }

    // "Software\Pellucor\<kind>List".
    std::string GetRegistryKey() const override;
    std::string GetTitle() const override;
    std::string GetDescription() const override;

    virtual void ReadFromConnection(TUniConnection& connection) = 0;
    virtual void ApplyToConnection(TUniConnection& connection) = 0;
    // "SQL Server", "Sqlite".
    virtual std::string GetDBName() const = 0;
    // Whether the tunnel is up and its settings, then the connection's settings.
    virtual void ReadFrom(TUniConnection& connection, TSSHConnection& sshConnection);
    virtual void ApplyTo(TUniConnection& connection, TSSHConnection& sshConnection);
    // Provider options a new connection of the kind needs once.
    virtual void PrepareConnection(TUniConnection& connection);
    virtual void AfterConnect(TUniConnection& connection);
    // Lets the next connect create the database when it does not exist yet (a database kind whose
    // databases are files); the others need nothing.
    virtual void AllowNewDatabase(TUniConnection& connection) { (void)connection; }
    // user "@" server ":" port ":" database, of which only the set pieces appear.
    virtual std::string GetLogonName(TUniConnection& connection) const;
    // What the user may have meant when a logon with these settings fails ("\r\n" and a sentence), or
    // nothing: a setting that quietly changes how the logon is made is the likeliest cause.
    virtual std::string LogonFailureHint() const { return {}; }

protected:
    void ReadRegistryValues(TRegistry& registry, const std::string& key) override;
    void WriteRegistryValues(TRegistry& registry, const std::string& key) override;
    void ReadIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;
    void WriteIniValues(TMyIniFile& ini, const std::string& fileName, const std::string& section) override;

private:
    std::unique_ptr<TSSHConnectionOption> FSSHOption;
};

// The description of a connection as the saved logons and the window caption show it.
std::string GetConnectionDescription(const TUniConnection& connection);

} // namespace zandolin
