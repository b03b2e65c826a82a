/*
 * Listens for TDS clients over TCP and serves each accepted connection on its own detached thread.
 * Listen has to run before Run. Run polls in 200 ms steps, so a Stop from another thread, which
 * sets a flag shared by every server in the process, ends the loop soon after. Every connection
 * shares the model by reference and gets a copy of the fault options, the TLS server if one
 * exists, and a number counting up from 51.
 */
#include "Server.h"

#include "Connection.h"
#include "Tls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zandolin::tds {

namespace {
std::atomic<bool> Stopping{false};
}

Server::Server(ServerModel& model, ServerOptions options) : Model(model), Options(std::move(options)) {
    // TLS is offered only when a certificate file is given.
    if (!Options.Tls.CertFile.empty())
        Tls = std::make_unique<TlsServer>(Options.Tls);
}

Server::~Server() {
    if (ListenFd >= 0)
        close(ListenFd);
}

int Server::Listen() {
    ListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(ListenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(Options.Port));
    if (inet_pton(AF_INET, Options.Host.c_str(), &address.sin_addr) != 1)
        throw std::runtime_error("bad listen address " + Options.Host);
    if (bind(ListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(ListenFd, 64) != 0)
        throw std::runtime_error("cannot listen on port " + std::to_string(Options.Port));
    socklen_t length = sizeof address;
    getsockname(ListenFd, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the kernel picks a free port, and getsockname reads back the one chosen.
    return ntohs(address.sin_port);
}

void Server::Run() {
    int spid = 51;
    while (!Stopping) {
        pollfd p{ListenFd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        int fd = accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int yes = 1;
        // TCP_NODELAY sends small response packets without waiting to batch them.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::thread(ServeConnection, fd, std::ref(Model), Options.Faults, Tls.get(), spid++, Options.Verbose)
            .detach();
    }
}

void Server::Stop() {
    Stopping = true;
}

} // namespace zandolin::tds
