/*
 * Opens an SSH session and a local port forward for a database logon. Connect builds the login
 * from the public fields, connects the session, finds a free local port and hands the session to a
 * tunnel. Disconnect drops the tunnel and logs its last error, if any.
 */
#include "db/USSHConnection.h"

#include "base/UFolders.h"
#include "base/ULog.h"
#include "platform/UPortProbe.h"
#include "platform/ssh/USSHKnownHosts.h"
#include "platform/ssh/USSHTunnel.h"

namespace zandolin {

TSSHConnection::TSSHConnection() = default;

TSSHConnection::~TSSHConnection() {
    Disconnect();
}

std::string TSSHConnection::KnownHostsFile() {
    return GetConfigFolder() + "ssh_known_hosts";
}

void TSSHConnection::Connect() {
    // A second Connect replaces the tunnel that is running.
    Disconnect();
    TSSHLogin login{Host, Port, UserName,
                    // Without a password the user's keys are tried, as ssh does.
                    AuthenticationKind == PasswordAuthentication && !Password.empty()
                        ? TSSHAuthKind::Password
                        : TSSHAuthKind::PublicKey,
                    Password, KnownHostsFile(), OpenSshKnownHostsFiles(), AcceptNewHostKey};
    auto session = std::make_unique<TSSHSession>();
    session->Connect(login, FConfirmServerKey);
    FindFreeLocalPort();
    FTunnel = std::make_unique<TSSHTunnel>(std::move(session), LocalPort, Host, RemotePort);
    TLog::GetLogger().Debug("TSSHConnection.Connect {}@{}:{} forwards 127.0.0.1:{} to {}:{}", UserName, Host,
                            Port, LocalPort, Host, RemotePort);
}

void TSSHConnection::Disconnect() {
    if (!FTunnel)
        return;
    // The error is read before the reset, while the tunnel still exists.
    std::string lastError = FTunnel->LastError();
    FTunnel.reset();
    if (!lastError.empty())
        TLog::GetLogger().Error("TSSHConnection tunnel: {}", lastError);
}

bool TSSHConnection::IsConnected() const {
    return FTunnel && FTunnel->IsRunning();
}

void TSSHConnection::FindFreeLocalPort() {
    // Starting from 4217 with every port busy, it checks 4217 to 4236 and throws with LocalPort
    // left at 4237.
    for (int examined = 1; IsPortListening(LocalPort); ++examined) {
        ++LocalPort;
        if (examined == LocalPortSearchCount)
            throw ESSHError("Can not use SSH tunneling: bing listen port error.");
    }
}

} // namespace zandolin
