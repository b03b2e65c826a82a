#pragma once
// One client connection: handshake, then requests (SQL batches, RPC, attention, transaction
// manager) answered through a session.

#include "Catalog.h"
#include "Options.h"

namespace zandolin::tds {

class TlsServer;

// Serves the connection on fd until the client leaves; closes fd. Without tls the server cannot
// encrypt.
void ServeConnection(int fd, ServerModel& server, const FaultOptions& faults, const TlsServer* tls, int spid,
                     bool verbose);

} // namespace zandolin::tds
