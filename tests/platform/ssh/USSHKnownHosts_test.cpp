/*
 * Tests how an SSH connection decides whether to trust a test server's host key. Two known-hosts
 * files are involved: the program's own file, which it writes only when accepting a new key, and
 * ssh's file, which it only reads. SetUp clears both and stores the server's present key line in a
 * separate file for the cases to copy where they need it. ConnectError turns the outcome into an
 * empty string or the error text, so the tests match on messages.
 */
#include "platform/ssh/USSHSession.h"
#include "support/TestSshd.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace zandolin {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// A missing file reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// The program's own file (written) beside a known_hosts file of ssh's (read only).
class SSHKnownHostsTest : public testing::Test {
protected:
    void SetUp() override {
        // The client key lets public key login succeed, so only the host key check decides the
        // outcome.
        sshd.InstallClientKey();
        fs::remove(OwnFile);
        fs::remove(UserFile);
        // The present key is stored in a file of its own, apart from both known-hosts files, which
        // start out absent.
        sshd.TrustHostKey(Folder + "/recorded");
        RecordedLine = ReadText(Folder + "/recorded");
    }
    void TearDown() override { fs::remove_all(Folder); }

    TSSHLogin Login(bool acceptNew = false) const {
        // The program's own file is the file to write, and ssh's file is in the read-only list;
        // acceptNew allows recording a key not seen before.
        return {"127.0.0.1", sshd.Port(), sshd.UserName(), TSSHAuthKind::PublicKey,
                "",          OwnFile,     {UserFile},      acceptNew};
    }

    std::string ConnectError(const TSSHLogin& login) {
        try {
            TSSHSession session;
            session.Connect(login, {});
            // A Connect that returns without error but leaves no connection counts as a failure.
            return session.IsConnected() ? "" : "not connected";
        } catch (const ESSHError& e) {
            return e.what();
        }
    }

    test::TTestSshd sshd;
    const std::string Folder = std::string(std::getenv("HOME")) + "/known-hosts-test";
    const std::string OwnFile = Folder + "/zandolin/ssh_known_hosts";
    const std::string UserFile = Folder + "/.ssh/known_hosts";
    std::string RecordedLine; // "[127.0.0.1]:PORT ssh-ed25519 AAAA..." of the server's present key
};

TEST_F(SSHKnownHostsTest, KeyRecordedBySshIsTrustedAndItsFileLeftAlone) {
    std::string hashed = UserFile + ".hashed";
    WriteText(hashed, "# ssh's own file\n" + RecordedLine);
    // ssh-keygen -H rewrites the file in place with hashed host names, which begin with |1|.
    ASSERT_EQ(std::system(("ssh-keygen -q -H -f '" + hashed + "' >/dev/null 2>&1").c_str()), 0);
    std::string hashedText = ReadText(hashed);
    ASSERT_THAT(hashedText, HasSubstr("|1|"));

    // The same key in four forms: plain, hashed, a pattern where ? matches one character, and
    // after a line for other hosts that carries the same key.
    struct Case {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"plain", RecordedLine},
        {"hashed by ssh-keygen -H", hashedText},
        {"pattern", ReplaceFirst(RecordedLine, "[127.0.0.1]", "[127.0.0.?]")},
        {"among other hosts",
         "db1,10.0.0.7 " + RecordedLine.substr(RecordedLine.find(' ') + 1) + RecordedLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteText(UserFile, c.Text);
        EXPECT_EQ(ConnectError(Login()), "");
        // Trust found in ssh's file writes nothing, and ssh's file stays byte for byte.
        EXPECT_EQ(ReadText(UserFile), c.Text);
        EXPECT_FALSE(fs::exists(OwnFile));
    }
}

TEST_F(SSHKnownHostsTest, UnknownKeyIsRefusedWithItsFingerprintAndBothWaysToTrustIt) {
    // The error gives the key's fingerprint and both ways to trust it: the accept-new setting,
    // which writes to the program's own file, or one connection with ssh.
    std::string error = ConnectError(Login());
    EXPECT_THAT(error, HasSubstr("The key of SSH server 127.0.0.1:" + std::to_string(sshd.Port()) +
                                 " is not known yet (ssh-ed25519 key SHA256:"));
    EXPECT_THAT(error, HasSubstr("set SSHAcceptNewHostKey=1"));
    EXPECT_THAT(error, HasSubstr(OwnFile));
    EXPECT_THAT(error, HasSubstr("connect once with ssh"));
    EXPECT_FALSE(fs::exists(OwnFile));
}

TEST_F(SSHKnownHostsTest, AcceptNewRecordsAFirstSeenKeyButNeverAChangedOne) {
    EXPECT_EQ(ConnectError(Login(true)), "");
    std::string recorded = ReadText(OwnFile);
    EXPECT_THAT(recorded, HasSubstr(RecordedLine.substr(0, RecordedLine.find('\n'))));
    // Once recorded in the program's own file, the key is trusted without acceptNew.
    EXPECT_EQ(ConnectError(Login()), ""); // recorded: trusted without the key too

    sshd.ChangeHostKey();
    // After the server's key changes, acceptNew does not overwrite the recorded line, and the file
    // stays unchanged.
    std::string error = ConnectError(Login(true));
    EXPECT_THAT(error, HasSubstr("differs from the one recorded"));
    EXPECT_THAT(error, HasSubstr("remove its old line from " + OwnFile));
    EXPECT_EQ(ReadText(OwnFile), recorded);
}

TEST_F(SSHKnownHostsTest, ChangedOrRevokedKeyInSshsFileIsRefusedWhateverTheKeySays) {
    WriteText(UserFile, RecordedLine);
    sshd.ChangeHostKey();
    // A changed key recorded in ssh's file is refused even with acceptNew, and the error names
    // that file.
    std::string error = ConnectError(Login(true));
    EXPECT_THAT(error, HasSubstr("differs from the one recorded"));
    EXPECT_THAT(error, HasSubstr(UserFile));
    EXPECT_FALSE(fs::exists(OwnFile));

    sshd.TrustHostKey(OwnFile);
    // ssh's file still holds the old key, yet the present key in the program's own file is enough.
    EXPECT_EQ(ConnectError(Login()), ""); // the present key recorded in one file is enough, as for ssh

    // Marking the present key @revoked in ssh's file refuses it, even though the program's own
    // file trusts it.
    WriteText(UserFile, "@revoked " + ReadText(OwnFile));
    EXPECT_THAT(ConnectError(Login(true)), HasSubstr("is marked revoked in " + UserFile));
}

} // namespace
} // namespace zandolin
