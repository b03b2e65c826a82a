#pragma once
// Trust in SSH server keys: the known-hosts file decides; an unknown key is put to the user.

#include "platform/ssh/USSHSession.h"

#include <string>

namespace zandolin {

// The key the connected server presented, with the question about it.
TSSHServerKey DescribeServerKey(ssh_session_struct* session, const TSSHLogin& login);

// The question put to the user about an unknown key.
std::string ServerKeyQuestion(const TSSHServerKey& key);

// Accepts a key recorded in the known-hosts file; refuses a key that differs from the recorded one;
// asks confirm about an unknown key and records it when it is trusted always. Refusals raise
// ESSHError.
void VerifyServerKey(ssh_session_struct* session, const TSSHLogin& login, const TSSHConfirmFunc& confirm);

} // namespace zandolin
