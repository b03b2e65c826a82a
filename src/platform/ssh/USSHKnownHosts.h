#pragma once
// Known-hosts files in OpenSSH's format, read as ssh reads them: plain and hashed ("|1|salt|hash")
// host names, patterns, "[host]:port" for other ports than 22, "@revoked" lines; "@cert-authority"
// lines do not vouch for a plain key and are passed over.

#include <string>
#include <vector>

struct ssh_key_struct;

namespace zandolin {

enum class TKnownHostStatus { Unknown, Known, Changed, Revoked };

struct TKnownHostMatch {
    TKnownHostStatus Status = TKnownHostStatus::Unknown;
    std::string File; // where the deciding line is (the first recorded key of a changed one)
};

// The name a host is recorded under: "host" on port 22, else "[host]:port".
std::string KnownHostName(const std::string& host, int port);

// Looks `key` up for `host` in every file (missing files count as empty). A revoked key wins; then a
// recorded equal key; a host with only other keys has Changed.
TKnownHostMatch FindKnownHost(const std::vector<std::string>& files, const std::string& hostName,
                              ssh_key_struct* key);

// The key types recorded for the host, in file order ("ssh-ed25519", "ssh-rsa" ...), without repeats.
std::vector<std::string> KnownHostKeyTypes(const std::vector<std::string>& files,
                                           const std::string& hostName);

// The user's files that ssh itself reads: ~/.ssh/known_hosts of HOME and the system-wide file.
std::vector<std::string> OpenSshKnownHostsFiles();

} // namespace zandolin
