#include "platform/ssh/USSHSession.h"

#include "platform/ssh/USSHServerKey.h"

#include <cstdlib>
#include <fmt/format.h>
#include <libssh/libssh.h>
#include <mutex>

namespace zandolin {

namespace {

constexpr long ConnectTimeoutSeconds = 15;

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { ssh_init(); });
}

// ~/.ssh of the user's HOME, so keys and config follow HOME rather than the password database entry.
std::string UserSshFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.ssh" : std::string();
}

std::string UserText(const TSSHLogin& login) {
    return login.UserName.empty() ? std::string("the local user") : "'" + login.UserName + "'";
}

} // namespace

TSSHSession::TSSHSession() {
    InitLibrary();
}

TSSHSession::~TSSHSession() {
    Disconnect();
}

void TSSHSession::Connect(const TSSHLogin& login, const TSSHConfirmFunc& confirm) {
    Disconnect();
    FSession = ssh_new();
    if (!FSession)
        throw ESSHError("Can not create an SSH session");
    try {
        SetOptions(login);
        if (ssh_connect(FSession) != SSH_OK)
            throw ESSHError(
                fmt::format("Can not connect to SSH server {}:{}: {}", login.Host, login.Port, LastError()));
        VerifyServerKey(FSession, login, confirm);
        Authenticate(login);
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TSSHSession::Disconnect() {
    if (!FSession)
        return;
    if (ssh_is_connected(FSession))
        ssh_disconnect(FSession);
    ssh_free(FSession);
    FSession = nullptr;
}

bool TSSHSession::IsConnected() const {
    return FSession && ssh_is_connected(FSession);
}

// The user's ssh configuration is read first, so the values given here win over it (like ssh's -p, -l).
void TSSHSession::SetOptions(const TSSHLogin& login) {
    std::string sshFolder = UserSshFolder();
    if (!sshFolder.empty())
        ssh_options_set(FSession, SSH_OPTIONS_SSH_DIR, sshFolder.c_str());
    ssh_options_set(FSession, SSH_OPTIONS_HOST, login.Host.c_str());
    ssh_options_parse_config(FSession, nullptr); // a missing or odd config file is not our concern
    unsigned int port = static_cast<unsigned int>(login.Port);
    ssh_options_set(FSession, SSH_OPTIONS_PORT, &port);
    if (!login.UserName.empty())
        ssh_options_set(FSession, SSH_OPTIONS_USER, login.UserName.c_str());
    ssh_options_set(FSession, SSH_OPTIONS_KNOWNHOSTS, login.KnownHostsFile.c_str());
    std::string hostKeys = HostKeyPreference(login);
    if (!hostKeys.empty())
        ssh_options_set(FSession, SSH_OPTIONS_HOSTKEYS, hostKeys.c_str());
    long timeout = ConnectTimeoutSeconds;
    ssh_options_set(FSession, SSH_OPTIONS_TIMEOUT, &timeout);
}

// Servers that check passwords through PAM often offer them only as keyboard-interactive; the
// first refusal's text is the one reported, as it names the methods the server accepts.
void TSSHSession::Authenticate(const TSSHLogin& login) {
    bool byPassword = login.AuthKind == TSSHAuthKind::Password;
    int result = byPassword ? ssh_userauth_password(FSession, nullptr, login.Password.c_str())
                            : ssh_userauth_publickey_auto(FSession, nullptr, nullptr);
    std::string reason = LastError();
    if (byPassword && result == SSH_AUTH_DENIED &&
        (ssh_userauth_list(FSession, nullptr) & SSH_AUTH_METHOD_INTERACTIVE))
        result = AuthenticateKeyboardInteractive(login);
    if (result == SSH_AUTH_SUCCESS)
        return;
    if (reason.empty())
        reason = byPassword ? LastError() : "no key of ~/.ssh or of the SSH agent was accepted";
    throw ESSHError(fmt::format("SSH authentication of {} failed: {}", UserText(login), reason));
}

// Answers hidden prompts with the password, once; a second request for it means it was refused.
int TSSHSession::AuthenticateKeyboardInteractive(const TSSHLogin& login) {
    bool passwordGiven = false;
    int result = ssh_userauth_kbdint(FSession, nullptr, nullptr);
    while (result == SSH_AUTH_INFO) {
        int prompts = ssh_userauth_kbdint_getnprompts(FSession);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(FSession, static_cast<unsigned int>(i), &echo);
            if (!echo && passwordGiven)
                return SSH_AUTH_DENIED;
            ssh_userauth_kbdint_setanswer(FSession, static_cast<unsigned int>(i),
                                          echo ? "" : login.Password.c_str());
            passwordGiven = passwordGiven || !echo;
        }
        result = ssh_userauth_kbdint(FSession, nullptr, nullptr);
    }
    return result;
}

std::string TSSHSession::LastError() const {
    const char* text = ssh_get_error(FSession);
    return text ? text : "";
}

} // namespace zandolin
