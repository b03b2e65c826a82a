/*
 * Carries the NTLM part of an integrated login. The server sends NtlmChallenge with a nonce,
 * ParseNtlmAuthenticate reads the client's reply, and NtlmV2ResponseMatches recomputes the NTLMv2
 * proof from that same nonce and a candidate password, so the caller must keep the nonce between
 * the two messages. Hashing uses nettle's MD4 and HMAC-MD5.
 */
#include "Ntlm.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <nettle/hmac.h>
#include <nettle/md4.h>

namespace zandolin::tds {

namespace {

constexpr char Signature[] = "NTLMSSP"; // with its terminating NUL: 8 bytes
constexpr uint32_t ChallengeType = 2;
constexpr uint32_t AuthenticateType = 3;
constexpr uint32_t NegotiateUnicode = 0x00000001;
constexpr uint32_t RequestTarget = 0x00000004;
constexpr uint32_t NegotiateNtlm = 0x00000200;
constexpr uint32_t TargetTypeDomain = 0x00010000;
constexpr uint32_t ExtendedSessionSecurity = 0x00080000;
constexpr uint32_t NegotiateTargetInfo = 0x00800000;
constexpr uint16_t AvEol = 0, AvNbComputerName = 1, AvNbDomainName = 2;
// This is 8 bytes of signature, 4 of type, 8 for the target name field, 4 of flags, 8 of nonce, 8
// reserved and 8 for the target info field: 48. The payloads start right after it.
constexpr size_t ChallengeHeaderSize = 48;
constexpr size_t NtProofSize = 16;
constexpr char DomainName[] = "TESTDOM";
constexpr char ComputerName[] = "TDSTEST";

Bytes Utf16(std::string_view text) {
    Bytes b;
    PutUtf16(b, text);
    return b;
}

// Length is written twice, as length and maximum length, and is cut to 16 bits.
void PutField(Bytes& b, size_t length, size_t offset) {
    PutU16(b, uint16_t(length));
    PutU16(b, uint16_t(length));
    PutU32(b, uint32_t(offset));
}

void PutAvPair(Bytes& b, uint16_t id, const Bytes& value) {
    PutU16(b, id);
    PutU16(b, uint16_t(value.size()));
    PutBytes(b, value.data(), value.size());
}

// The bytes of a (length, max length, offset) field of the message.
Bytes FieldBytes(Reader& r, const Bytes& message) {
    uint16_t length = r.U16();
    r.U16();
    uint32_t offset = r.U32();
    // Subtracting from the size instead of adding offset and length keeps the test from
    // overflowing on large offsets.
    if (offset > message.size() || length > message.size() - offset)
        throw ProtocolError("NTLM field beyond the message");
    return Bytes(message.begin() + offset, message.begin() + offset + length);
}

std::string FieldText(const Bytes& bytes, bool unicode) {
    // An odd trailing byte of a Unicode field is dropped by the division.
    return unicode ? Utf16ToUtf8(bytes.data(), bytes.size() / 2) : std::string(bytes.begin(), bytes.end());
}

using Digest = std::array<uint8_t, 16>;

Digest HmacMd5(const uint8_t* key, size_t keySize, const Bytes& data) {
    hmac_md5_ctx context;
    hmac_md5_set_key(&context, keySize, key);
    hmac_md5_update(&context, data.size(), data.data());
    Digest digest;
    hmac_md5_digest(&context, digest.size(), digest.data());
    return digest;
}

std::string Upper(std::string text) {
    // The cast to unsigned char keeps bytes above 127 valid for toupper; the case change works
    // byte by byte.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

} // namespace

// "TESTDOM" as UTF-16 is 14 bytes at offset 48, so the target info starts at 62. That info holds
// two 18-byte pairs (4 header bytes plus 14) and a 4-byte end pair, 40 bytes, for a 102-byte
// message.
Bytes NtlmChallenge(const NtlmNonce& nonce) {
    Bytes target = Utf16(DomainName);
    Bytes info;
    PutAvPair(info, AvNbDomainName, target);
    PutAvPair(info, AvNbComputerName, Utf16(ComputerName));
    PutAvPair(info, AvEol, {});
    Bytes m;
    PutBytes(m, Signature, sizeof Signature);
    PutU32(m, ChallengeType);
    PutField(m, target.size(), ChallengeHeaderSize);
    PutU32(m, NegotiateUnicode | RequestTarget | NegotiateNtlm | TargetTypeDomain | ExtendedSessionSecurity |
                  NegotiateTargetInfo);
    PutBytes(m, nonce.data(), nonce.size());
    PutU64(m, 0); // reserved
    PutField(m, info.size(), ChallengeHeaderSize + target.size());
    PutBytes(m, target.data(), target.size());
    PutBytes(m, info.data(), info.size());
    return m;
}

NtlmAuthenticate ParseNtlmAuthenticate(const Bytes& message) {
    Reader r(message);
    if (std::memcmp(r.Take(sizeof Signature), Signature, sizeof Signature) != 0 ||
        r.U32() != AuthenticateType)
        throw ProtocolError("not an NTLM AUTHENTICATE message");
    NtlmAuthenticate auth;
    // Each FieldBytes call moves r over one 8-byte field descriptor, so fields that are not needed
    // must still be read to reach the flags that follow the sixth one.
    FieldBytes(r, message); // LM response
    auth.NtResponse = FieldBytes(r, message);
    Bytes domain = FieldBytes(r, message);
    Bytes user = FieldBytes(r, message);
    Bytes workstation = FieldBytes(r, message);
    FieldBytes(r, message); // encrypted session key
    // These flags decide whether the texts are UTF-16 or single-byte.
    bool unicode = r.U32() & NegotiateUnicode;
    auth.Domain = FieldText(domain, unicode);
    auth.User = FieldText(user, unicode);
    auth.Workstation = FieldText(workstation, unicode);
    return auth;
}

bool NtlmV2ResponseMatches(const NtlmAuthenticate& auth, const NtlmNonce& nonce,
                           const std::string& password) {
    // The response is a 16-byte proof followed by the client's blob. 24 bytes or fewer cannot be
    // NTLMv2.
    if (auth.NtResponse.size() <= 24)
        return false;
    Bytes secret = Utf16(password);
    Digest hash;
    md4_ctx md4;
    md4_init(&md4);
    md4_update(&md4, secret.size(), secret.data());
    // The NT hash is MD4 of the UTF-16 password.
    md4_digest(&md4, hash.size(), hash.data());
    // The NTLMv2 key is HMAC-MD5 under the NT hash of the UTF-16 upper-cased user name followed by
    // the domain as the client sent it; the domain is not upper-cased.
    Digest ntowf = HmacMd5(hash.data(), hash.size(), Utf16(Upper(auth.User) + auth.Domain));
    Bytes challenge(nonce.begin(), nonce.end());
    // The proof covers the server's nonce followed by the client's blob, which is everything after
    // the first 16 bytes of the response.
    challenge.insert(challenge.end(), auth.NtResponse.begin() + NtProofSize, auth.NtResponse.end());
    Digest proof = HmacMd5(ntowf.data(), ntowf.size(), challenge);
    // A match means the computed proof equals the response's first 16 bytes.
    return std::equal(proof.begin(), proof.end(), auth.NtResponse.begin());
}

} // namespace zandolin::tds
