/*
 * Runs a TCP listener for tests on a loopback port chosen by the system. The constructor binds
 * port 0, reads back the port that was assigned and starts a thread that accepts connections and
 * hands each socket to the callback. Stop, which the destructor also runs, shuts the socket down
 * so the blocked accept returns, joins the thread and closes the socket. The exchange makes any
 * later call to Stop return at once.
 */
#include "support/TestListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin::test {

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

TLoopbackListener::TLoopbackListener(std::function<void(int fd)> onAccept) : FOnAccept(std::move(onAccept)) {
    FListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(FListenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FListenFd, 16) != 0) {
        close(FListenFd);
        throw std::runtime_error("the test listener cannot listen on 127.0.0.1");
    }
    getsockname(FListenFd, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FAcceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackListener::~TLoopbackListener() {
    Stop();
}

void TLoopbackListener::Stop() {
    if (FStopping.exchange(true))
        return;
    shutdown(FListenFd, SHUT_RDWR); // wakes the blocked accept
    FAcceptor.join();
    close(FListenFd);
}

void TLoopbackListener::AcceptLoop() {
    while (!FStopping) {
        int fd = accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            // Any other accept error, including the one after shutdown, ends the loop.
            return;
        }
        ++FAccepted;
        FOnAccept(fd);
    }
}

} // namespace zandolin::test
