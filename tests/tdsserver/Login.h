#pragma once
// The connection handshake: PRELOGIN answer (no encryption) and the LOGIN7 record.

#include "Bytes.h"

#include <string>

namespace zandolin::tds {

// The answer to a client's PRELOGIN: our version, encryption not supported, no MARS.
Bytes PreLoginResponse();
// Whether the client insists on encryption (it will then close the connection itself).
bool ClientRequiresEncryption(const Bytes& prelogin);

struct LoginRecord {
    uint32_t TdsVersion = 0;
    uint32_t PacketSize = 4096;
    std::string HostName, UserName, Password, AppName, ServerName, Language, Database;
};

LoginRecord ParseLogin7(const Bytes& payload);

constexpr uint32_t Tds74 = 0x74000004;

} // namespace zandolin::tds
