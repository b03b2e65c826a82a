#pragma once
// The logon driver of one side: owns the side's connection, the provider component, the SSH tunnel,
// the logon option and (in a window run) the logon window, and logs the side on from a session
// file section, from command-line parameters or through the window.

#include "base/UException.h"
#include "base/UObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDBLogonOption;
class TSSHConnection;
class TStringList;
class TUniConnection;
class TUniDriverConnection;
class TUniProvider;
struct TUniConnectRequest;

// The logon window as the driver sees it. The window run derives its logon windows from this and
// installs a creator, so a command-line run never creates (or links) a window.
class TDBLogonFormBase : public TComponent {
    ZANDOLIN_CLASS(TDBLogonFormBase)
public:
    using TComponent::TComponent;
    // Binds the window to the connection and fills its controls.
    virtual void SetConnection(TUniConnection* connection) = 0;
};

// A logon from a session file or the command line failed; the message says which and why.
class ELogonError : public Exception {
public:
    using Exception::Exception;
};

class TDBLogon;
// Creates the logon window of the logon's database, bound to its SSH connection and logon option.
using TDBLogonFormCreator = std::function<std::unique_ptr<TDBLogonFormBase>(TDBLogon& logon)>;

class TDBLogon : public TObject {
    ZANDOLIN_CLASS(TDBLogon)
public:
    // Creates the provider component, the connection, the SSH connection and the logon option of
    // the database kind named by dbType (type word or provider name).
    explicit TDBLogon(std::string_view dbType);
    ~TDBLogon() override;

    // Installed once by the window run.
    static void SetLogonFormCreator(TDBLogonFormCreator creator);

    // The logon window, created when it is first asked for; raises when no window can be created.
    TDBLogonFormBase* GetLogonForm();
    // Frees the logon window: a window must go before the window framework it was made in.
    void ReleaseLogonForm() { LogonForm.reset(); }
    TDBLogonOption* GetLogonOption() const { return LogonOption.get(); }
    TUniConnection* GetConnection() const { return Connection.get(); }
    TSSHConnection* GetSSHConnection() const { return SSHConnection.get(); }
    const std::string& GetDBType() const { return DBType; }

    // Logs on from a session file's logon section (through the SSH tunnel when it says so).
    bool LogonByIni(std::string_view fileName, std::string_view section);
    // A tunnel password given apart from the session file (command line, file, environment): used
    // in place of the one the logon section holds; empty leaves the section's.
    void SetGivenSSHPassword(std::string password) { GivenSSHPassword = std::move(password); }
    // Logs on from the command line's name=value parameters; never through a tunnel.
    bool LogonByCmd(const TStringList& params);
    // Opens the connection, through the tunnel when the option says so.
    void Connect();
    // Connect in halves for a window that waits for the server on a thread of its own: the tunnel is
    // opened and the settings taken here; FinishConnect takes the session opened with them.
    TUniConnectRequest BeginConnect();
    void FinishConnect(std::unique_ptr<TUniDriverConnection> session);
    void Logoff();
    bool IsConnected() const;
    void SetDatabase(std::string_view name);
    // Whether the connection is usable; reconnects once when it is not.
    bool CheckConnection();
    // Why the last reconnect failed; empty after one that succeeded.
    const std::string& GetReconnectError() const { return ReconnectError; }
    // After a failure that may have broken a connection made by a logon (a dropped or stalled
    // server, a tunnel that went down): checks it and reopens it, tunnel included, when needed.
    // Raises ELogonError naming the logon and the reason when it cannot be opened again; does
    // nothing when no logon was made.
    void RestoreConnection();
    std::string GetLogonName() const;
    // A destination's logon from a session file or the command line creates a database file that
    // does not exist yet, as the destination's logon window does.
    void SetCreatesMissingDatabase(bool creates) { CreatesMissingDatabase = creates; }
    // Logs off and removes the database file that the last logon created, when it still holds no
    // table: a failed run must not leave an empty file behind that it made itself.
    void DiscardCreatedDatabase();

private:
    void ApplyLogonOption();
    std::string LogonFailure(std::string_view how, std::string_view where) const;
    bool HoldsNoTable(const std::string& file) const;
    void OpenTunnel();
    void Reconnect();

    std::string DBType;
    std::unique_ptr<TUniConnection> Connection;
    std::unique_ptr<TUniProvider> Provider;
    std::unique_ptr<TSSHConnection> SSHConnection;
    std::unique_ptr<TDBLogonOption> LogonOption;
    std::unique_ptr<TDBLogonFormBase> LogonForm;
    bool TunnelUsed = false; // whether the current logon went through the tunnel
    bool LoggedOn = false;   // a logon succeeded and was not logged off since
    std::string ReconnectError;
    bool CreatesMissingDatabase = false;
    std::string GivenSSHPassword;
    std::string CreatedDatabaseFile; // made by the last logon
};

} // namespace zandolin
