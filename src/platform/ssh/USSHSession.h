#pragma once
// One authenticated SSH client session over libssh: connect, check the server key, log in.

#include "base/UException.h"

#include <functional>
#include <string>
#include <vector>

struct ssh_session_struct;

namespace zandolin {

// Any failure of the SSH layer; the message carries libssh's own text where there is one.
class ESSHError : public Exception {
public:
    using Exception::Exception;
};

enum class TSSHAuthKind { Password, PublicKey };

struct TSSHLogin {
    std::string Host;
    int Port = 22;
    std::string UserName; // empty: the local user name, as ssh does
    TSSHAuthKind AuthKind = TSSHAuthKind::Password;
    std::string Password;
    std::string KnownHostsFile; // where trusted server keys are kept and added
    // Trusted as well but never written: ssh's own files (see OpenSshKnownHostsFiles).
    std::vector<std::string> ReadOnlyKnownHostsFiles = {};
    // A key not known yet is trusted and recorded in KnownHostsFile without asking, as ssh's
    // StrictHostKeyChecking=accept-new does; a changed key is still refused.
    bool AcceptNewKey = false;
};

// A server key that is not known yet, as it is put to the user.
struct TSSHServerKey {
    std::string Host;
    int Port = 0;
    std::string TypeName;    // "ssh-ed25519", "ssh-rsa" ...
    std::string Fingerprint; // OpenSSH's form, "SHA256:" + base64
    int Bits = 0;
    std::string Question; // the whole question, as a confirmation box shows it
};

// What the user decided about an unknown server key. TrustOnce accepts it for this connection only;
// TrustAlways also records it in the known-hosts file.
enum class TSSHKeyTrust { Refuse, TrustOnce, TrustAlways };

// Asks the user whether to trust a server key that is not known yet.
using TSSHConfirmFunc = std::function<TSSHKeyTrust(const TSSHServerKey& key)>;

class TSSHSession {
public:
    TSSHSession();
    ~TSSHSession();
    TSSHSession(const TSSHSession&) = delete;
    TSSHSession& operator=(const TSSHSession&) = delete;

    // Connects, verifies the server key against the known-hosts file (asking confirm about an unknown
    // key; without confirm such a key is refused) and authenticates. Raises ESSHError.
    void Connect(const TSSHLogin& login, const TSSHConfirmFunc& confirm);
    void Disconnect();
    bool IsConnected() const;

    // The libssh session, for the tunnel that services it. Use from one thread at a time.
    ssh_session_struct* Handle() const { return FSession; }

private:
    void SetOptions(const TSSHLogin& login);
    void Authenticate(const TSSHLogin& login);
    int AuthenticateKeyboardInteractive(const TSSHLogin& login);
    std::string LastError() const;

    ssh_session_struct* FSession = nullptr;
};

} // namespace zandolin
