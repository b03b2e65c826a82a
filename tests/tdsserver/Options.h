#pragma once
// Command-line settings of the server, the fault switches among them.

#include <cstdint>
#include <string>
#include <vector>

namespace zandolin::tds {

struct FaultOptions {
    uint64_t DropAfterRows = 0; // close the connection after this many rows of a result (0: never)
    int PacketDelayMs = 0;      // sleep before every response packet
    uint64_t FailStatement = 0; // fail the Nth statement of each connection (1-based; 0: never)
    std::string FailMatch;      // count only statements whose text contains this (case-insensitive)
    int FailError = 50000;      // number of the error that the failing statement gets
    std::string FailText;       // its message (empty: one naming the fault switch)
    std::string StallMatch;     // statements containing this wait until the client cancels them
};

struct TlsOptions {
    std::string CertFile, KeyFile; // PEM; without them the server cannot encrypt
    bool Force = false;            // refuse clients that do not encrypt everything
};

struct ServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 0; // 0: pick a free port
    std::vector<std::string> Fixtures;
    std::string DataDir;  // empty: a temporary folder removed at exit
    std::string PortFile; // where to write the port once listening
    FaultOptions Faults;
    TlsOptions Tls;
    bool Verbose = false;
    bool LowerCaseCatalog = false; // sys.objects and sys.columns names in lower case
    bool CodePageCatalog = false;  // sys.objects and sys.columns names in code page 1252
};

} // namespace zandolin::tds
