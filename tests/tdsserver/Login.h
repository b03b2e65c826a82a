#pragma once
// The connection handshake: PRELOGIN answer (no encryption) and the LOGIN7 record.

#include "Bytes.h"

#include <string>

namespace zandolin::tds {

// The ENCRYPTION option of PRELOGIN: off (only the login is encrypted), on, not supported, required.
enum EncryptionMode : uint8_t { EncryptOff = 0, EncryptOn = 1, EncryptNotSupported = 2, EncryptRequired = 3 };

// The answer to a client's PRELOGIN: our version, the encryption agreed on, no MARS.
Bytes PreLoginResponse(EncryptionMode encryption);
// What the client said about encryption (not supported when it said nothing).
EncryptionMode ClientEncryption(const Bytes& prelogin);
// The server's answer to the client's word: without a certificate none; a server that forces
// encryption requires it; else on when the client wants it and off (the login only) otherwise.
EncryptionMode AgreedEncryption(EncryptionMode client, bool hasCertificate, bool forced);

struct LoginRecord {
    uint32_t TdsVersion = 0;
    uint32_t PacketSize = 4096;
    std::string HostName, UserName, Password, AppName, ServerName, Language, Database;
    bool IntegratedSecurity = false; // the login comes as SSPI data (NTLM here), not as a name
    Bytes Sspi;
};

LoginRecord ParseLogin7(const Bytes& payload);

constexpr uint32_t Tds74 = 0x74000004;

} // namespace zandolin::tds
