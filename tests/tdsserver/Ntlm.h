#pragma once
// NTLM logins (integrated security with a DOMAIN\user name): the server's CHALLENGE message and the
// client's AUTHENTICATE message, with a check of an NTLMv2 response against a login's password.

#include "Bytes.h"

#include <array>
#include <string>

namespace zandolin::tds {

using NtlmNonce = std::array<uint8_t, 8>;

// The CHALLENGE (type 2) message answering a client's NEGOTIATE: the nonce, the domain "TESTDOM" as
// target name and target information for the client's NTLMv2 response.
Bytes NtlmChallenge(const NtlmNonce& nonce);

struct NtlmAuthenticate {
    std::string Domain, User, Workstation;
    Bytes NtResponse;
    // "DOMAIN\user", as the login is named.
    std::string LoginName() const { return Domain.empty() ? User : Domain + "\\" + User; }
};

// Reads an AUTHENTICATE (type 3) message; throws ProtocolError when it is none.
NtlmAuthenticate ParseNtlmAuthenticate(const Bytes& message);

// Whether the NTLMv2 response was made with `password` for this nonce. NTLMv1 responses (24 bytes)
// are not accepted, as servers that refuse the old protocol do.
bool NtlmV2ResponseMatches(const NtlmAuthenticate& auth, const NtlmNonce& nonce, const std::string& password);

} // namespace zandolin::tds
