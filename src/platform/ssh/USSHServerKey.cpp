/*
 * Decides whether the server's host key is trusted, and describes that key for the user.
 * VerifyServerKey fetches the key and looks it up in the login's writable file followed by its
 * read-only files. Depending on the match, it returns, accepts an unknown key (recording it or
 * asking confirm), or throws for a changed or revoked key. DescribeServerKey builds the type name,
 * the SHA256 fingerprint and the bit size, decoding RSA and DSA sizes from the base64 public key
 * blob with nettle. HostKeyPreference is meant for before connecting: it puts the recorded key
 * types ahead of a default algorithm list.
 */
#include "platform/ssh/USSHServerKey.h"

#include "platform/ssh/USSHKnownHosts.h"

#include <cstdint>
#include <fmt/format.h>
#include <libssh/libssh.h>
#include <memory>
#include <nettle/base64.h>
#include <string_view>

namespace zandolin {

namespace {

// After the types recorded for a host, the rest in the order libssh prefers them.
constexpr const char* DefaultHostKeyAlgorithms =
    "ssh-ed25519,ecdsa-sha2-nistp521,ecdsa-sha2-nistp384,ecdsa-sha2-nistp256,rsa-sha2-512,rsa-sha2-256";

// Owns an ssh_key and releases it with ssh_key_free.
struct TKeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using TKeyPtr = std::unique_ptr<ssh_key_struct, TKeyDeleter>;

// Owns a string allocated by libssh and releases it through libssh.
struct TCharDeleter {
    void operator()(char* text) const { ssh_string_free_char(text); }
};
using TCharPtr = std::unique_ptr<char, TCharDeleter>;

std::string Base64Decode(std::string_view text) {
    // BASE64_DECODE_LENGTH is an upper bound, and the buffer is cut to the real length afterwards.
    // On bad input the function returns an empty string, which later yields 0 bits.
    std::string bytes(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx context;
    base64_decode_init(&context);
    std::size_t length = bytes.size();
    // length goes in as the buffer capacity and comes out as the number of bytes written.
    if (!base64_decode_update(&context, &length, reinterpret_cast<uint8_t*>(bytes.data()), text.size(),
                              text.data()) ||
        !base64_decode_final(&context))
        return {};
    bytes.resize(length);
    return bytes;
}

// Reads one length-prefixed string of an SSH key blob; empty when the blob ends early.
std::string_view NextBlobField(std::string_view& blob) {
    if (blob.size() < 4)
        return {};
    auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(blob[i])); };
    // The length is big-endian: bytes 00 00 00 07 give 7, the size of "ssh-rsa".
    uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // This compares against size - 4, which the check above keeps from wrapping, instead of
    // computing length + 4, which could overflow.
    if (length > blob.size() - 4)
        return {};
    std::string_view field = blob.substr(4, length);
    blob.remove_prefix(4 + length);
    return field;
}

// Leading zero bytes (an mpint's sign padding) are stripped first. Example: 00 C3 followed by 255
// more bytes gives 255 * 8 + 8 = 2048 bits, since 0xC3 has 8 significant bits.
int BitLength(std::string_view number) {
    while (!number.empty() && number.front() == '\0')
        number.remove_prefix(1);
    if (number.empty())
        return 0;
    int bits = static_cast<int>(number.size() - 1) * 8;
    for (auto top = static_cast<unsigned char>(number.front()); top != 0; top >>= 1)
        ++bits;
    return bits;
}

// RSA and DSA sizes are those of a number in the public key blob: RSA's modulus n (after e), DSA's p.
int BlobKeyBits(ssh_key key, int numberIndex) {
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK)
        return 0;
    std::string blob = Base64Decode(base64);
    ssh_string_free_char(base64);
    std::string_view rest = blob;
    // The key type name comes first in the blob and is skipped.
    NextBlobField(rest); // key type name
    std::string_view number;
    // The loop keeps only the last field read. An RSA blob is name, e, n, so index 2 yields n. A
    // DSA blob starts name, p, so index 1 yields p.
    for (int i = 0; i < numberIndex; ++i)
        number = NextBlobField(rest);
    return BitLength(number);
}

// Curve keys have fixed sizes. Unlisted types, and blobs that fail to decode, give 0.
int KeyBits(ssh_key key) {
    switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519:
    case SSH_KEYTYPE_ECDSA_P256:
        return 256;
    case SSH_KEYTYPE_ECDSA_P384:
        return 384;
    case SSH_KEYTYPE_ECDSA_P521:
        return 521;
    case SSH_KEYTYPE_RSA:
        return BlobKeyBits(key, 2);
    case SSH_KEYTYPE_DSS:
        return BlobKeyBits(key, 1);
    default:
        return 0;
    }
}

std::string Fingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    // If hashing fails, the fingerprint is left empty rather than throwing.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0)
        return {};
    // The text takes the "SHA256:" + base64 form. The raw hash is freed right after, and the text
    // is freed by TCharPtr.
    TCharPtr text(ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length));
    ssh_clean_pubkey_hash(&hash);
    return text ? std::string(text.get()) : std::string();
}

std::string ServerName(const TSSHLogin& login) {
    return fmt::format("{}:{}", login.Host, login.Port);
}

std::string LastError(ssh_session session) {
    const char* text = ssh_get_error(session);
    return text ? text : "";
}

// The writable file comes first, so for equal matches the fold in FindKnownHost sees its lines
// before those of the read-only files.
std::vector<std::string> AllKnownHostsFiles(const TSSHLogin& login) {
    std::vector<std::string> files{login.KnownHostsFile};
    files.insert(files.end(), login.ReadOnlyKnownHostsFiles.begin(), login.ReadOnlyKnownHostsFiles.end());
    return files;
}

// For Revoked, the file named is the one holding the revoked line. For Changed, it is the file
// holding the first differing key recorded.
void RefuseChangedKey(const TSSHLogin& login, const TSSHServerKey& key, const TKnownHostMatch& match) {
    if (match.Status == TKnownHostStatus::Revoked)
        throw ESSHError(
            fmt::format("The key of SSH server {} ({}) is marked revoked in {}, so it is refused.",
                        ServerName(login), key.Fingerprint, match.File));
    throw ESSHError(fmt::format(
        "The key of SSH server {} differs from the one recorded for it (received {}). Someone may be "
        "intercepting the connection, so it is refused (SSHAcceptNewHostKey only trusts hosts seen for the "
        "first time). If the server's key was changed on purpose, remove its old line from {}.",
        ServerName(login), key.Fingerprint, match.File));
}

// libssh writes the key to the file set as SSH_OPTIONS_KNOWNHOSTS, which is the login's
// KnownHostsFile.
void RecordKey(ssh_session session, const TSSHLogin& login) {
    if (ssh_session_update_known_hosts(session) != SSH_OK)
        throw ESSHError(fmt::format("Can not record the key of SSH server {} in {}: {}", ServerName(login),
                                    login.KnownHostsFile, LastError(session)));
}

void AcceptUnknownKey(ssh_session session, const TSSHLogin& login, const TSSHServerKey& key,
                      const TSSHConfirmFunc& confirm) {
    // With AcceptNewKey set, the key is recorded without ever calling confirm.
    if (login.AcceptNewKey)
        return RecordKey(session, login);
    if (!confirm)
        throw ESSHError(fmt::format(
            "The key of SSH server {} is not known yet ({} key {}, {} bits), and there is no one to ask "
            "whether to trust it. To trust it on first use, set SSHAcceptNewHostKey=1 in the logon (its "
            "session file section or saved logon): the key is then recorded in {}. Or record it "
            "beforehand: connect once with ssh, whose ~/.ssh/known_hosts is read too, or Connect once "
            "from the logon window and accept the key.",
            ServerName(login), key.TypeName, key.Fingerprint, key.Bits, login.KnownHostsFile));
    // TrustOnce falls through without recording, so the connection proceeds but the key stays
    // unknown next time.
    TSSHKeyTrust trust = confirm(key);
    if (trust == TSSHKeyTrust::Refuse)
        throw ESSHError(fmt::format("The key of SSH server {} was not accepted.", ServerName(login)));
    if (trust == TSSHKeyTrust::TrustAlways)
        RecordKey(session, login);
}

// Host key algorithms that sign with a key of the given type.
std::string AlgorithmsOfKeyType(const std::string& type) {
    // A key of type "ssh-rsa" can sign with three algorithms. Every other type name is passed
    // through unchanged as the algorithm name.
    return type == "ssh-rsa" ? "rsa-sha2-512,rsa-sha2-256,ssh-rsa" : type;
}

} // namespace

// If the key cannot be fetched, the type, fingerprint and bits stay empty or 0, but the question
// is still built.
TSSHServerKey DescribeServerKey(ssh_session session, const TSSHLogin& login) {
    TSSHServerKey described;
    described.Host = login.Host;
    described.Port = login.Port;
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) == SSH_OK) {
        TKeyPtr key(raw);
        const char* typeName = ssh_key_type_to_char(ssh_key_type(key.get()));
        described.TypeName = typeName ? typeName : "";
        described.Fingerprint = Fingerprint(key.get());
        described.Bits = KeyBits(key.get());
    }
    described.Question = ServerKeyQuestion(described);
    return described;
}

std::string ServerKeyQuestion(const TSSHServerKey& key) {
    return "The authenticity of server can not be verified.\r\nFingerprint for the key received from "
           "server: " +
           key.Fingerprint + ".\r\n" + "Key length: " + std::to_string(key.Bits) + " bits.\r\n" +
           "Are you sure you want to continue connecting?";
}

// Example: recorded ["ssh-ed25519", "ssh-rsa"] gives
// "ssh-ed25519,rsa-sha2-512,rsa-sha2-256,ssh-rsa," followed by the whole default list. No recorded
// type gives an empty string, which leaves libssh's own order.
std::string HostKeyPreference(const TSSHLogin& login) {
    std::vector<std::string> types =
        KnownHostKeyTypes(AllKnownHostsFiles(login), KnownHostName(login.Host, login.Port));
    if (types.empty())
        return {};
    std::string preference;
    for (const std::string& type : types)
        preference += (preference.empty() ? "" : ",") + AlgorithmsOfKeyType(type);
    return preference + "," + DefaultHostKeyAlgorithms;
}

void VerifyServerKey(ssh_session session, const TSSHLogin& login, const TSSHConfirmFunc& confirm) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK)
        throw ESSHError(
            fmt::format("Can not check the key of SSH server {}: {}", ServerName(login), LastError(session)));
    TKeyPtr key(raw);
    TKnownHostMatch match =
        FindKnownHost(AllKnownHostsFiles(login), KnownHostName(login.Host, login.Port), key.get());
    // Known returns silently. Unknown goes to AcceptUnknownKey. Changed and Revoked always throw.
    switch (match.Status) {
    case TKnownHostStatus::Known:
        return;
    case TKnownHostStatus::Unknown:
        return AcceptUnknownKey(session, login, DescribeServerKey(session, login), confirm);
    case TKnownHostStatus::Changed: // a key of another type than the recorded one counts as changed
    case TKnownHostStatus::Revoked:
        return RefuseChangedKey(login, DescribeServerKey(session, login), match);
    }
}

} // namespace zandolin
