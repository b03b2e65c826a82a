#pragma once
// The SSH tunnel of a logon: an SSH session to Host:Port and a local port, 127.0.0.1:LocalPort, that
// forwards to Host:RemotePort as the SSH server sees it. The logon points the database connection at
// the local port. Trusted server keys are kept in the per-user data folder ("ssh_known_hosts").

#include "base/UObject.h"
#include "platform/ssh/USSHSession.h" // ESSHError

#include <functional>
#include <memory>
#include <string>

namespace zandolin {

class TSSHTunnel;

class TSSHConnection : public TObject {
    ZANDOLIN_CLASS(TSSHConnection)
public:
    static constexpr int DefaultLocalPort = 4217;
    static constexpr int LocalPortSearchCount = 20;
    static constexpr const char* PasswordAuthentication = "Password";

    // Asked whether to trust a server key that is not known yet: refuse, trust once or always.
    using TConfirmServerKey = TSSHConfirmFunc;

    TSSHConnection();
    ~TSSHConnection() override;

    std::string Host;
    int Port = 0;
    std::string UserName;
    // "Password" logs in with Password; any other text, or an empty Password, with the user's keys
    // (~/.ssh or the agent).
    std::string AuthenticationKind = PasswordAuthentication;
    std::string Password;
    // Where the search for a free local port starts; advanced past busy ports and kept for next time.
    int LocalPort = DefaultLocalPort;
    int RemotePort = 0;
    // Trust a server key not known yet and record it, as ssh's StrictHostKeyChecking=accept-new does.
    bool AcceptNewHostKey = false;

    // Without a confirmation (a command-line run) an unknown server key is refused unless
    // AcceptNewHostKey is set. A key that differs from the recorded one is always refused. Keys are
    // looked up in KnownHostsFile() and, read only, in the user's ssh files.
    void SetConfirmServerKey(TConfirmServerKey confirm) { FConfirmServerKey = std::move(confirm); }

    // Disconnects, then opens the session and the forward. Raises ESSHError with libssh's message, or
    // "Can not use SSH tunneling: bing listen port error." when no free local port is found.
    void Connect();
    void Disconnect();
    bool IsConnected() const;

    static std::string KnownHostsFile();

private:
    void FindFreeLocalPort();

    TConfirmServerKey FConfirmServerKey;
    std::unique_ptr<TSSHTunnel> FTunnel;
};

} // namespace zandolin
