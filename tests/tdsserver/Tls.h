#pragma once
// TLS as SQL Server speaks it: the handshake travels inside PRELOGIN packets, then the TLS records go
// straight over the socket, carrying the TDS packets (all of them, or only the login's).

#include "Options.h"
#include "Packets.h"

#include <memory>

struct ssl_ctx_st;
struct ssl_st;

namespace zandolin::tds {

class TlsServer {
public:
    // Loads the certificate and its key; throws std::runtime_error with OpenSSL's reason.
    explicit TlsServer(const TlsOptions& options);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool Forced() const { return Force; }
    // Runs the handshake carried in PRELOGIN packets of the channel; returns the session, which
    // reads and writes the socket from then on. Throws ProtocolError when it fails.
    ssl_st* Handshake(PacketChannel& channel, int fd) const;

private:
    ssl_ctx_st* Context = nullptr;
    bool Force = false;
};

} // namespace zandolin::tds
