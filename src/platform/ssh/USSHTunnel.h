#pragma once
// A local port forwarded through an SSH session: every connection accepted on 127.0.0.1:LocalPort is
// carried to a destination host and port as the SSH server sees them. One worker thread, owned by the
// tunnel, services the listener and all forwarded connections; it is the only user of the session.

#include "platform/ssh/USSHSession.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssh_event_struct;

namespace zandolin {

class TSSHForward;

class TSSHTunnel {
public:
    // Takes over a connected session and starts listening; raises ESSHError when the port cannot be
    // bound.
    TSSHTunnel(std::unique_ptr<TSSHSession> session, int localPort, std::string destHost, int destPort);
    // Stops the worker, then closes the forwarded connections, the listener and the session.
    ~TSSHTunnel();
    TSSHTunnel(const TSSHTunnel&) = delete;
    TSSHTunnel& operator=(const TSSHTunnel&) = delete;

    int LocalPort() const { return FLocalPort; }
    // False once the SSH connection is lost.
    bool IsRunning() const { return FRunning; }
    // The last failure seen by the worker (a forward the server refused, the connection lost).
    std::string LastError() const;

private:
    using TForwards = std::vector<std::unique_ptr<TSSHForward>>;

    void Run();
    bool WaitAndServe(ssh_event_struct* event, TForwards& forwards);
    void AcceptClients(TForwards& forwards);
    void SetLastError(const std::string& message);

    std::unique_ptr<TSSHSession> FSession;
    int FLocalPort;
    std::string FDestHost;
    int FDestPort;
    int FListenFd = -1;
    int FStopFd = -1;
    std::atomic<bool> FRunning{true};
    mutable std::mutex FErrorLock;
    std::string FLastError;
    std::thread FWorker;
};

} // namespace zandolin
