#pragma once
// The listener: accepts connections on 127.0.0.1 and serves each on its own thread.

#include "Catalog.h"
#include "Options.h"

#include <atomic>
#include <memory>

namespace zandolin::tds {

class TlsServer;

class Server {
public:
    Server(ServerModel& model, ServerOptions options);
    ~Server();
    // Binds the port (0: any free one) and returns it.
    int Listen();
    // Accepts until Stop is called (from a signal handler too).
    void Run();
    static void Stop();

private:
    ServerModel& Model;
    ServerOptions Options;
    std::unique_ptr<TlsServer> Tls;
    int ListenFd = -1;
};

} // namespace zandolin::tds
