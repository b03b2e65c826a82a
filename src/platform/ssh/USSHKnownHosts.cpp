/*
 * Reads known-hosts files and reports, for one host name, each key line that libssh parses as
 * belonging to that host, together with whether it carried "@revoked". FindKnownHost and
 * KnownHostKeyTypes both use this one pass over the files. FindKnownHost folds the lines into a
 * single status plus the file that decided it. KnownHostKeyTypes collects the distinct key type
 * names. A file that cannot be opened simply yields no lines.
 */
#include "platform/ssh/USSHKnownHosts.h"

#include "base/UStrUtil.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <libssh/libssh.h>
#include <memory>
#include <string_view>

namespace zandolin {

namespace {

constexpr std::string_view RevokedMarker = "@revoked";
constexpr char MarkerStart = '@';

struct TEntryDeleter {
    void operator()(ssh_knownhosts_entry* entry) const { ssh_knownhosts_entry_free(entry); }
};
using TEntryPtr = std::unique_ptr<ssh_knownhosts_entry, TEntryDeleter>;

struct TKnownLine {
    const std::string& File;
    bool Revoked;
    ssh_key Key;
};

// Calls `onLine` for every line of the files that records a key for the host.
void ForEachHostLine(const std::vector<std::string>& files, const std::string& hostName,
                     const std::function<void(const TKnownLine&)>& onLine) {
    for (const std::string& file : files) {
        std::ifstream in(file);
        std::string text;
        while (std::getline(in, text)) {
            std::string_view line = TrimView(text);
            // A line shorter than the marker compares unequal here, so it is never treated as
            // revoked.
            bool revoked = line.substr(0, RevokedMarker.size()) == RevokedMarker;
            if (revoked)
                line = TrimView(line.substr(RevokedMarker.size()));
            // Once "@revoked" has been stripped, a remaining '@' is another marker such as
            // "@cert-authority", and that line is skipped.
            if (line.empty() || line.front() == '#' || line.front() == MarkerStart)
                continue;
            ssh_knownhosts_entry* raw = nullptr;
            if (ssh_known_hosts_parse_line(hostName.c_str(), std::string(line).c_str(), &raw) != SSH_OK)
                continue; // another host, or a line ssh would pass over too
            // The entry owns the key, so the ssh_key handed to onLine is valid only during that
            // call.
            TEntryPtr entry(raw);
            if (entry->publickey)
                onLine({file, revoked, entry->publickey});
        }
    }
}

} // namespace

std::string KnownHostName(const std::string& host, int port) {
    // For example, ("h", 22) gives "h" and ("h", 2222) gives "[h]:2222".
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

TKnownHostMatch FindKnownHost(const std::vector<std::string>& files, const std::string& hostName,
                              ssh_key key) {
    TKnownHostMatch match;
    bool revoked = false;
    // The fold works as follows. An equal revoked key sets Revoked and blocks every later change.
    // An equal plain key sets Known, even over an earlier Changed. A different plain key sets
    // Changed only while the status is still Unknown. Trace: lines [A, B] with server key B gives
    // Changed (A's file), then Known.
    ForEachHostLine(files, hostName, [&](const TKnownLine& line) {
        bool same = ssh_key_cmp(line.Key, key, SSH_KEY_CMP_PUBLIC) == 0;
        if (line.Revoked) {
            if (same && !revoked)
                match = {TKnownHostStatus::Revoked, line.File};
            revoked = revoked || same;
        } else if (!revoked && same) {
            match = {TKnownHostStatus::Known, line.File};
        } else if (!revoked && match.Status == TKnownHostStatus::Unknown) {
            match = {TKnownHostStatus::Changed, line.File};
        }
    });
    return match;
}

std::vector<std::string> KnownHostKeyTypes(const std::vector<std::string>& files,
                                           const std::string& hostName) {
    std::vector<std::string> types;
    ForEachHostLine(files, hostName, [&](const TKnownLine& line) {
        // ssh_key_type_to_char can return null for a type it does not name, and such keys are
        // skipped.
        const char* name = ssh_key_type_to_char(ssh_key_type(line.Key));
        // Revoked keys are left out, and deduplication keeps the first-seen order.
        if (!line.Revoked && name && std::find(types.begin(), types.end(), name) == types.end())
            types.emplace_back(name);
    });
    return types;
}

std::vector<std::string> OpenSshKnownHostsFiles() {
    std::vector<std::string> files;
    // When HOME is unset or empty, only the system-wide file is listed.
    const char* home = std::getenv("HOME");
    if (home && *home)
        files.push_back(std::string(home) + "/.ssh/known_hosts");
    files.emplace_back("/etc/ssh/ssh_known_hosts");
    return files;
}

} // namespace zandolin
