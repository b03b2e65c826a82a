#include "platform/ssh/USSHTunnel.h"

#include "platform/ssh/USSHForward.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zandolin {

namespace {

int ListenOnLoopback(int port) {
    // The socket is non-blocking, so the accept loop in AcceptClients ends with accept4 failing
    // once the queue is empty.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        // errno is read before close, which could overwrite it. If socket itself failed, this is
        // socket's errno.
        std::string reason = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        throw ESSHError(fmt::format("Can not listen on 127.0.0.1:{}: {}", port, reason));
    }
    return fd;
}

// Poll slots: the stop signal, the listener and the SSH socket, then one per forwarded connection.
enum TSlot { StopSlot, ListenSlot, SessionSlot, FirstForwardSlot };

std::vector<pollfd> PollSet(int stopFd, int listenFd, int sessionFd,
                            const std::vector<std::unique_ptr<TSSHForward>>& forwards) {
    // The order must match TSlot: forward i sits at FirstForwardSlot + i.
    std::vector<pollfd> set{{stopFd, POLLIN, 0}, {listenFd, POLLIN, 0}, {sessionFd, POLLIN, 0}};
    for (const auto& forward : forwards)
        set.push_back({forward->ClientFd(), forward->WantedEvents(), 0});
    return set;
}

} // namespace

TSSHTunnel::TSSHTunnel(std::unique_ptr<TSSHSession> session, int localPort, std::string destHost,
                       int destPort)
    : FSession(std::move(session)), FLocalPort(localPort), FDestHost(std::move(destHost)),
      FDestPort(destPort) {
    // If this throws, no thread has started yet, and the session is released with the partly built
    // object.
    FListenFd = ListenOnLoopback(localPort);
    // Any write to the eventfd makes it readable, which ends the worker's poll at StopSlot.
    FStopFd = eventfd(0, EFD_CLOEXEC);
    if (FStopFd < 0) {
        close(FListenFd);
        throw ESSHError(fmt::format("Can not start the SSH tunnel: {}", std::strerror(errno)));
    }
    // The thread starts last, so Run only ever sees valid descriptors.
    FWorker = std::thread([this] { Run(); });
}

TSSHTunnel::~TSSHTunnel() {
    uint64_t signal = 1;
    [[maybe_unused]] ssize_t written = write(FStopFd, &signal, sizeof signal); // cannot fail on an eventfd
    // The join must come before the closes, because until then the worker still polls these
    // descriptors and uses the session handle.
    FWorker.join();
    close(FStopFd);
    if (FListenFd >= 0)
        close(FListenFd);
    FSession.reset();
}

std::string TSSHTunnel::LastError() const {
    std::lock_guard lock(FErrorLock);
    return FLastError;
}

void TSSHTunnel::SetLastError(const std::string& message) {
    std::lock_guard lock(FErrorLock);
    FLastError = message;
}

void TSSHTunnel::Run() {
    // With the session in an ssh_event, ssh_event_dopoll reads incoming packets and runs the
    // channel callbacks of the forwards.
    ssh_session session = FSession->Handle();
    ssh_event event = ssh_event_new();
    ssh_event_add_session(event, session);
    TForwards forwards;
    try {
        // The loop ends on the stop signal (returns false) or on any exception.
        while (WaitAndServe(event, forwards)) {
        }
    } catch (const std::exception& e) {
        SetLastError(e.what());
        FRunning = false;
    }
    // This happens after a failure: new clients are refused before the existing forwards are
    // destroyed.
    if (!FRunning) {
        close(FListenFd); // nobody will serve it any more: refuse new clients before the old ones end
        FListenFd = -1;
    }
    forwards.clear();
    ssh_event_remove_session(event, session);
    ssh_event_free(event);
}

// One round of the worker: waits for any socket, then moves what can move. False when asked to stop.
bool TSSHTunnel::WaitAndServe(ssh_event event, TForwards& forwards) {
    ssh_session session = FSession->Handle();
    std::vector<pollfd> set = PollSet(FStopFd, FListenFd, ssh_get_fd(session), forwards);
    // A timeout of -1 waits with no limit, so when idle only socket activity or the stop signal
    // wakes the worker.
    if (poll(set.data(), set.size(), -1) < 0) {
        if (errno == EINTR)
            return true;
        throw ESSHError(fmt::format("SSH tunnel wait failed: {}", std::strerror(errno)));
    }
    // Stop is checked first, so data pending on other sockets in this round is not served.
    if (set[StopSlot].revents)
        return false;
    // Incoming packets reach the forwards through their channel callbacks.
    if (set[SessionSlot].revents && (ssh_event_dopoll(event, 0) == SSH_ERROR || !ssh_is_connected(session)))
        throw ESSHError(fmt::format("The SSH connection was lost: {}", ssh_get_error(session)));
    if (set[ListenSlot].revents)
        AcceptClients(forwards);
    // Every forward is pumped each round, even one without socket events, because channel
    // callbacks may have buffered data for it.
    for (auto& forward : forwards)
        forward->Pump();
    // Finished forwards are destroyed only after all of them have been pumped in this round.
    std::erase_if(forwards, [](const auto& forward) { return forward->Finished(); });
    return true;
}

// A client whose channel the server refuses sees its connection end; the tunnel goes on.
void TSSHTunnel::AcceptClients(TForwards& forwards) {
    for (;;) {
        int client = accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        try {
            forwards.push_back(
                std::make_unique<TSSHForward>(FSession->Handle(), client, FDestHost, FDestPort));
        } catch (const ESSHError& e) {
            // When its constructor fails, TSSHForward leaves the client socket to the caller, so
            // it is closed here.
            SetLastError(e.what());
            close(client);
        }
    }
}

} // namespace zandolin
