#pragma once
// Trust in SSH server keys: the known-hosts file decides; an unknown key is put to the user.

#include "platform/ssh/USSHSession.h"

#include <string>

namespace zandolin {

// The key the connected server presented, with the question about it.
TSSHServerKey DescribeServerKey(ssh_session_struct* session, const TSSHLogin& login);

// The host key algorithms to offer: the types recorded for the host first, so that a server with
// several keys shows the one recorded; empty when none is recorded (libssh's own order).
std::string HostKeyPreference(const TSSHLogin& login);

// The question put to the user about an unknown key.
std::string ServerKeyQuestion(const TSSHServerKey& key);

// Accepts a key recorded in one of the known-hosts files; refuses a key that differs from the recorded
// one or is revoked; trusts an unknown key when the login accepts new keys, else asks confirm, and
// records it (in the login's own file) unless it was trusted once. Refusals raise ESSHError.
void VerifyServerKey(ssh_session_struct* session, const TSSHLogin& login, const TSSHConfirmFunc& confirm);

} // namespace zandolin
