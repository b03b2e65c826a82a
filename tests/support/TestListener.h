#pragma once
// A TCP listener on 127.0.0.1 that hands every accepted connection to a handler on its own accept
// thread, for the small servers the tests run in-process (an echo server, a relay).

#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <thread>

namespace zandolin::test {

class TLoopbackListener {
public:
    // Listens on a free port at once; onAccept gets each accepted socket, which it then owns.
    explicit TLoopbackListener(std::function<void(int fd)> onAccept);
    ~TLoopbackListener();
    TLoopbackListener(const TLoopbackListener&) = delete;
    TLoopbackListener& operator=(const TLoopbackListener&) = delete;

    int Port() const { return FPort; }
    // Connections accepted so far.
    int Accepted() const { return FAccepted; }
    // Stops accepting and waits for the accept thread; a handler call under way finishes first.
    void Stop();

private:
    void AcceptLoop();

    std::function<void(int fd)> FOnAccept;
    int FListenFd = -1;
    int FPort = 0;
    std::atomic<int> FAccepted{0};
    std::atomic<bool> FStopping{false};
    std::thread FAcceptor;
};

// 127.0.0.1 at the port.
sockaddr_in LoopbackAddress(int port);

} // namespace zandolin::test
