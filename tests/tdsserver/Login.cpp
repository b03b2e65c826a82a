/*
 * Answers the test server's connection handshake. ClientEncryption reads the encryption byte from
 * the client's PRELOGIN, AgreedEncryption weighs it against the server's certificate and settings,
 * and PreLoginResponse encodes the result for the reply. ParseLogin7 then reads the LOGIN7 record,
 * whose fixed header holds offset and length pairs that point at texts and SSPI data later in the
 * same payload.
 */
#include "Login.h"

namespace zandolin::tds {

namespace {
enum PreLoginOption : uint8_t {
    Version = 0,
    Encryption = 1,
    InstOpt = 2,
    ThreadId = 3,
    Mars = 4,
    Terminator = 0xFF
};
constexpr uint8_t IntegratedSecurityFlag = 0x80; // fIntSecurity of option flags 2

// Passwords travel with each byte's nibbles swapped and XORed with 0xA5.
std::string Deobfuscate(const uint8_t* p, size_t units) {
    Bytes plain(units * 2);
    for (size_t i = 0; i < plain.size(); ++i) {
        uint8_t b = p[i] ^ 0xA5;
        plain[i] = uint8_t(b >> 4 | b << 4);
    }
    return Utf16ToUtf8(plain.data(), units);
}
} // namespace

Bytes PreLoginResponse(EncryptionMode encryption) {
    struct Option {
        uint8_t Token;
        Bytes Data;
    };
    const Option options[] = {
        {Version, {15, 0, 0x07, 0xD0, 0, 0}},
        {Encryption, {encryption}},
        {InstOpt, {0}},
        {ThreadId, {}},
        {Mars, {0}},
    };
    Bytes out;
    // Data starts after five 5-byte option headers and one terminator byte: 5 * 5 + 1 = 26. So
    // Version sits at 26 to 31, Encryption at 32, InstOpt at 33, and the empty ThreadId and Mars
    // both at 34, for 35 bytes in all.
    size_t offset = std::size(options) * 5 + 1;
    for (const auto& o : options) {
        PutU8(out, o.Token);
        out.push_back(uint8_t(offset >> 8)); // offsets and lengths are big-endian here
        out.push_back(uint8_t(offset));
        out.push_back(uint8_t(o.Data.size() >> 8));
        out.push_back(uint8_t(o.Data.size()));
        offset += o.Data.size();
    }
    PutU8(out, Terminator);
    // Data is written in the same order as the headers, which keeps the running offsets of the
    // first loop right.
    for (const auto& o : options)
        PutBytes(out, o.Data.data(), o.Data.size());
    return out;
}

EncryptionMode ClientEncryption(const Bytes& prelogin) {
    // Stops at the terminator or when fewer than 5 bytes remain for a header. The first Encryption
    // option with a value of 0 to 3 wins; other values are passed over.
    for (size_t i = 0; i + 5 <= prelogin.size() && prelogin[i] != Terminator; i += 5) {
        size_t offset = size_t(prelogin[i + 1]) << 8 | prelogin[i + 2];
        size_t length = size_t(prelogin[i + 3]) << 8 | prelogin[i + 4];
        if (prelogin[i] == Encryption && length >= 1 && offset < prelogin.size() && prelogin[offset] <= 3)
            return EncryptionMode(prelogin[offset]);
    }
    return EncryptNotSupported;
}

EncryptionMode AgreedEncryption(EncryptionMode client, bool hasCertificate, bool forced) {
    if (!hasCertificate)
        return EncryptNotSupported;
    if (forced)
        return EncryptRequired;
    if (client == EncryptOn || client == EncryptRequired)
        return EncryptOn;
    return client == EncryptOff ? EncryptOff : EncryptNotSupported;
}

LoginRecord ParseLogin7(const Bytes& payload) {
    Reader r(payload);
    LoginRecord login;
    r.U32(); // total length
    login.TdsVersion = r.U32();
    login.PacketSize = r.U32();
    r.Take(13); // client version, pid, connection id, option flags 1
    // Option flags 2 is the byte at offset 25, after 12 bytes of length, version and packet size
    // and the 13 skipped ones.
    login.IntegratedSecurity = r.U8() & IntegratedSecurityFlag;
    r.Take(10); // type flags, option flags 3, time zone, LCID
    // Reads the next pair of offset and length in UTF-16 units through r, and reads the text
    // through a second Reader so r stays in the header. The calls below must therefore follow the
    // header's order of pairs. A length of zero keeps the field's default.
    auto text = [&](std::string LoginRecord::*field, bool password = false) {
        uint16_t offset = r.U16();
        uint16_t units = r.U16();
        if (units == 0)
            return;
        Reader at(payload);
        at.Seek(offset);
        const uint8_t* p = at.Take(size_t(units) * 2);
        login.*field = password ? Deobfuscate(p, units) : Utf16ToUtf8(p, units);
    };
    text(&LoginRecord::HostName);
    text(&LoginRecord::UserName);
    text(&LoginRecord::Password, true);
    text(&LoginRecord::AppName);
    text(&LoginRecord::ServerName);
    r.Take(4); // extension
    r.Take(4); // client interface name
    text(&LoginRecord::Language);
    text(&LoginRecord::Database);
    r.Take(6); // client id
    // This length counts bytes, not UTF-16 units. It is read even when zero, which gives an empty
    // Sspi.
    uint16_t sspiOffset = r.U16();
    uint16_t sspiLength = r.U16();
    Reader at(payload);
    at.Seek(sspiOffset);
    const uint8_t* sspi = at.Take(sspiLength);
    login.Sspi.assign(sspi, sspi + sspiLength);
    return login;
}

} // namespace zandolin::tds
