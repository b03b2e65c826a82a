/*
 * Checks how an SSH session decides whether to trust a server's host key, and how it reports login
 * and connection failures, against a local test sshd. Every test starts with no known-hosts file,
 * builds a login through KeyLogin and connects through ConnectError, which turns the outcome into
 * a string that assertions can match. A confirm callback, when given, is the only way the session
 * can ask about an unknown key; with none, an unknown key is refused. A key counts as recorded
 * once the test sshd writes it or a TrustAlways answer stores it.
 */
#include "platform/ssh/USSHServerKey.h"
#include "platform/ssh/USSHSession.h"
#include "support/TestSshd.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zandolin {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class SSHSessionTest : public testing::Test {
protected:
    // Before each test the client key is installed and the known-hosts file removed, so no host
    // key is recorded until a test records one.
    void SetUp() override {
        sshd.InstallClientKey();
        std::filesystem::remove(KnownHosts);
    }
    void TearDown() override { std::filesystem::remove(KnownHosts); }

    TSSHLogin KeyLogin() const {
        return {"127.0.0.1", sshd.Port(), sshd.UserName(), TSSHAuthKind::PublicKey, "", KnownHosts};
    }

    // Connects and returns the error text, or "" when connected.
    std::string ConnectError(const TSSHLogin& login, const TSSHConfirmFunc& confirm = {}) {
        // Only ESSHError is turned into text. Any other exception leaves the helper and fails the
        // test, and the session is destroyed when the try block ends.
        try {
            TSSHSession session;
            // An empty confirm function means nobody can be asked about an unknown host key.
            session.Connect(login, confirm);
            // A Connect that returns without throwing but leaves no connection still gives an
            // error string.
            return session.IsConnected() ? "" : "not connected";
        } catch (const ESSHError& e) {
            return e.what();
        }
    }

    test::TTestSshd sshd;
    // The path depends on the HOME environment variable. SetUp and TearDown both delete the file,
    // so tests do not share recorded keys.
    const std::string KnownHosts = std::string(std::getenv("HOME")) + "/zandolin/ssh_known_hosts";
};

TEST_F(SSHSessionTest, RecordedHostKeyIsTrustedWithoutAsking) {
    sshd.TrustHostKey(KnownHosts);
    EXPECT_EQ(ConnectError(KeyLogin()), "");
}

TEST_F(SSHSessionTest, UnknownHostKeyIsRefusedWhenNoOneCanBeAsked) {
    std::string error = ConnectError(KeyLogin());
    EXPECT_THAT(error, HasSubstr("is not known yet"));
    EXPECT_THAT(error, HasSubstr("accept the key"));
    EXPECT_THAT(error, HasSubstr("SSHAcceptNewHostKey=1"));
    EXPECT_THAT(error, HasSubstr(KnownHosts));
    EXPECT_FALSE(std::filesystem::exists(KnownHosts));
}

TEST_F(SSHSessionTest, UnknownHostKeyIsRecordedOnlyWhenTrustedAlways) {
    std::vector<TSSHServerKey> asked;
    // Builds a confirm callback that records every key it is asked about and always gives the same
    // answer, so asked.size() counts the connects that reached the question.
    auto answer = [&](TSSHKeyTrust trust) {
        return [&asked, trust](const TSSHServerKey& key) {
            asked.push_back(key);
            return trust;
        };
    };

    EXPECT_THAT(ConnectError(KeyLogin(), answer(TSSHKeyTrust::Refuse)), HasSubstr("was not accepted"));
    EXPECT_FALSE(std::filesystem::exists(KnownHosts));

    EXPECT_EQ(ConnectError(KeyLogin(), answer(TSSHKeyTrust::TrustOnce)), "");
    EXPECT_FALSE(std::filesystem::exists(KnownHosts));
    // So far Refuse has asked once and TrustOnce once, so asked holds 2. This connect has no
    // callback, asked stays at 2, and the key that was not kept is refused again.
    EXPECT_THAT(ConnectError(KeyLogin()), HasSubstr("is not known yet")); // trusted once is not kept

    EXPECT_EQ(ConnectError(KeyLogin(), answer(TSSHKeyTrust::TrustAlways)), "");
    ASSERT_EQ(asked.size(), 3u);
    // The third question came from the TrustAlways connect, whose key is now written to
    // KnownHosts.
    const TSSHServerKey& key = asked[2];
    EXPECT_EQ(key.Host, "127.0.0.1");
    EXPECT_EQ(key.Port, sshd.Port());
    EXPECT_EQ(key.TypeName, "ssh-ed25519");
    EXPECT_THAT(key.Fingerprint, StartsWith("SHA256:"));
    EXPECT_EQ(key.Bits, 256);
    EXPECT_EQ(key.Question, "The authenticity of server can not be verified.\r\n"
                            "Fingerprint for the key received from server: " +
                                key.Fingerprint +
                                ".\r\nKey length: 256 bits.\r\n"
                                "Are you sure you want to continue connecting?");

    // The key is now recorded, so the Refuse callback is never called and asked stays at 3.
    EXPECT_EQ(ConnectError(KeyLogin(), answer(TSSHKeyTrust::Refuse)), "");
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(ConnectError(KeyLogin()), ""); // and a run without anyone to ask trusts it too
}

TEST_F(SSHSessionTest, ChangedHostKeyIsAlwaysRefused) {
    sshd.TrustHostKey(KnownHosts);
    sshd.ChangeHostKey();
    bool asked = false;
    // The callback would accept anything, yet a recorded key that differs must fail before the
    // callback is consulted.
    std::string error = ConnectError(KeyLogin(), [&](const TSSHServerKey&) {
        asked = true;
        return TSSHKeyTrust::TrustAlways;
    });
    EXPECT_THAT(error, HasSubstr("differs from the one recorded"));
    EXPECT_FALSE(asked);
}

TEST_F(SSHSessionTest, PasswordLoginAndWrongPassword) {
    test::TTestSshUser user;
    // Password login needs a real system user. When TTestSshUser could not create one, the test is
    // skipped and its reason printed.
    if (!user.Created())
        GTEST_SKIP() << user.Reason();
    sshd.TrustHostKey(KnownHosts);
    TSSHLogin login{"127.0.0.1",     sshd.Port(), user.Name(), TSSHAuthKind::Password,
                    user.Password(), KnownHosts};
    EXPECT_EQ(ConnectError(login), "");

    login.Password = "wrong";
    std::string error = ConnectError(login);
    EXPECT_THAT(error, HasSubstr("SSH authentication of '" + user.Name() + "' failed"));
    EXPECT_THAT(error, HasSubstr("Access denied"));
}

TEST_F(SSHSessionTest, ReportsKeyRefusalAndUnreachableServer) {
    sshd.TrustHostKey(KnownHosts);
    // With the client's key file removed from HOME/.ssh, the public key login has nothing to offer
    // and the server refuses it.
    std::filesystem::remove(std::string(std::getenv("HOME")) + "/.ssh/id_ed25519");
    EXPECT_THAT(ConnectError(KeyLogin()),
                HasSubstr("SSH authentication of '" + sshd.UserName() + "' failed"));

    TSSHLogin nowhere = KeyLogin();
    // Nothing listens on a free local port, so the TCP connect itself fails.
    nowhere.Port = test::FreeLocalPort();
    EXPECT_THAT(ConnectError(nowhere), HasSubstr("Can not connect to SSH server 127.0.0.1:"));
}

} // namespace
} // namespace zandolin
