#include "support/TestTcpProxy.h"

#include "support/TestListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin::test {

namespace {

// Repeats send until everything is out; a zero or failed send gives false. MSG_NOSIGNAL turns a
// closed peer into an error instead of SIGPIPE.
bool SendAll(int fd, const char* data, ssize_t count) {
    for (ssize_t sent = 0; sent < count;) {
        ssize_t written = send(fd, data + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

} // namespace

// Each relay lives on the heap, owned through FRelays, so the pointer its thread holds stays valid
// as the vector grows.
struct TTestTcpProxy::TRelay {
    int Client = -1;
    int Server = -1;
    std::atomic<bool> Stalled{false};
    std::atomic<bool> Stopping{false};
    std::thread Pump;

    // Relays until either side closes; a stalled relay holds both connections open and silent.
    void Run() {
        char buffer[65536];
        pollfd fds[2] = {{Client, POLLIN, 0}, {Server, POLLIN, 0}};
        while (!Stopping) {
            if (Stalled) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // The 20 ms timeout lets the loop notice Stopping and Stalled regularly.
            if (poll(fds, 2, 20) <= 0)
                continue;
            for (int side = 0; side < 2; ++side) {
                if (fds[side].revents == 0)
                    continue;
                ssize_t count = read(fds[side].fd, buffer, sizeof buffer);
                // End of input or a failed send on either side shuts down both connections so each
                // peer sees the close; closing is left to the destructor.
                if (count <= 0 || !SendAll(fds[1 - side].fd, buffer, count)) {
                    shutdown(Client, SHUT_RDWR);
                    shutdown(Server, SHUT_RDWR);
                    return;
                }
            }
        }
    }
};

TTestTcpProxy::TTestTcpProxy(int targetPort)
    : FTargetPort(targetPort), FListener([this](int client) { Relay(client); }) {}

TTestTcpProxy::~TTestTcpProxy() {
    FListener.Stop();
    std::lock_guard lock(FLock);
    for (auto& relay : FRelays) {
        relay->Stopping = true;
        shutdown(relay->Client, SHUT_RDWR); // wakes a send blocked on a full buffer
        shutdown(relay->Server, SHUT_RDWR);
    }
    for (auto& relay : FRelays) {
        relay->Pump.join();
        close(relay->Client);
        close(relay->Server);
    }
}

// Only relays that exist now are marked; connections accepted later get a new TRelay with Stalled
// false.
void TTestTcpProxy::Stall() {
    std::lock_guard lock(FLock);
    for (auto& relay : FRelays)
        relay->Stalled = true;
}

void TTestTcpProxy::Relay(int client) {
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = LoopbackAddress(FTargetPort);
    // When the target refuses, both sockets are closed, so the client sees its connection end at
    // once.
    if (connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        close(server);
        close(client);
        return;
    }
    auto relay = std::make_unique<TRelay>();
    relay->Client = client;
    relay->Server = server;
    relay->Pump = std::thread([raw = relay.get()] { raw->Run(); });
    std::lock_guard lock(FLock);
    FRelays.push_back(std::move(relay));
}

} // namespace zandolin::test
