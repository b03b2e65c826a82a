/*
 * Tests the SSH host-key question dialog on its own, and then through a SQL Server logon window
 * that reaches the server over a real SSH tunnel. The first test builds one key, opens a fresh
 * dialog for each button, checks the fields shown and the decision returned, and checks that
 * Escape gives Refuse. The fixture fills the logon form in SetUp. Connect clicks Connect with a
 * modal handler that answers the key dialog with a chosen button and closes every other window,
 * collecting fingerprints and message texts. The main test's steps share the known-hosts file, so
 * their order matters: refuse, trust once, trust always, connect again with the key already
 * recorded, then change the key.
 */
#include "LogonWindowTest.h"
#include "base/UStringList.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/mssql/ui/UMsSqlLogonForm.h"
#include "support/TestSqlServer.h"
#include "support/TestSshd.h"
#include "ui/USSHHostKeyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

TEST(SSHHostKeyDlgTest, ShowsTheKeyAndReturnsTheChoice) {
    // The question ends its first line with "\r\n", and the label is expected to show only "\n",
    // so the dialog drops the carriage return.
    TSSHServerKey key{
        "db.example.org", 2222, "ssh-ed25519",
        "SHA256:abcdef",  256,  "The authenticity of server can not be verified.\r\nAre you sure?"};
    const std::pair<const char*, TSSHKeyTrust> choices[] = {{"btnTrustOnce", TSSHKeyTrust::TrustOnce},
                                                            {"btnTrustAlways", TSSHKeyTrust::TrustAlways},
                                                            {"btnRefuse", TSSHKeyTrust::Refuse}};
    // Each choice gets its own dialog, so each Decision() reflects only the button clicked in that
    // pass.
    for (auto [button, trust] : choices) {
        TSSHHostKeyDlg dialog(key);
        dialog.open();
        // Host and port are joined with a colon, so "db.example.org" and 2222 show as
        // "db.example.org:2222"; the key type carries its bit count in brackets.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("edHost")->text(), "db.example.org:2222");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("edKeyType")->text(), "ssh-ed25519 (256 bits)");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("edFingerprint")->text(), "SHA256:abcdef");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblQuestion")->text(),
                  "The authenticity of server can not be verified.\nAre you sure?");
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        // Any of the three buttons closes the dialog as well as setting the decision.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Decision(), trust) << button;
    }
    // With no button clicked, leaving by Escape counts as Refuse.
    TSSHHostKeyDlg closed(key);
    closed.open();
    QTest::keyClick(&closed, Qt::Key_Escape);
    EXPECT_EQ(closed.Decision(), TSSHKeyTrust::Refuse);
}

// A SQL Server logon through a real SSH tunnel, typed into the window's fields; no SSH password, so
// the user's key logs in.
class SSHLogonWindowTest : public LogonWindowTest {
protected:
    // After the base setup, a client key is installed for the test sshd, so the tunnel logs in
    // with no SSH password; the fields are then filled the way a user would fill them.
    void SetUp() override {
        LogonWindowTest::SetUp();
        sshd.InstallClientKey();
        auto* form = FormOf<TMsSqlLogonForm>(Source());
        form->findChild<QLineEdit*>("edServer")->setText("127.0.0.1");
        form->findChild<QSpinBox*>("edtPort")->setValue(server.Port());
        form->findChild<QComboBox*>("cbbAuthentication")->setCurrentText("SQL Server Authentication");
        form->findChild<QLineEdit*>("edUsername")->setText(QString::fromStdString(server.User()));
        form->findChild<QLineEdit*>("edPassword")->setText(QString::fromStdString(server.Password()));
        // Each showing of the window brings back the last saved logon, tunnel included.
        form->findChild<QCheckBox*>("chkSavePassword")->setChecked(true);
        form->findChild<QComboBox*>("cbbDatabase")->setEditText(QString::fromStdString(server.Database()));
        form->findChild<QGroupBox*>("grpSSH")->setChecked(true);
        form->findChild<QLineEdit*>("edSSHHost")->setText("127.0.0.1");
        form->findChild<QSpinBox*>("edSSHPort")->setValue(sshd.Port());
        form->findChild<QLineEdit*>("edSSHUserName")->setText(QString::fromStdString(sshd.UserName()));
        // The tunnel's local port is set on the logon's SSH connection directly, not through the
        // form.
        Source()->GetLogon()->GetSSHConnection()->LocalPort = FreeLocalPort();
    }

    // Connects from the window, answering the key question with `button`; the fingerprints asked
    // about and the texts of the message boxes shown.
    std::pair<QStringList, QStringList> Connect(const char* button) {
        QStringList fingerprints;
        // Called for each modal window the click opens. A host-key dialog has its fingerprint
        // recorded and the given button clicked, and any other window is closed.
        TModalAnswers answers([&](QWidget* modal) {
            if (auto* question = qobject_cast<TSSHHostKeyDlg*>(modal)) {
                fingerprints << question->findChild<QLineEdit*>("edFingerprint")->text();
                QTest::mouseClick(question->findChild<QPushButton*>(button), Qt::LeftButton);
            } else {
                CloseBox(modal);
            }
        });
        auto* form = FormOf<TMsSqlLogonForm>(Source());
        QTest::mouseClick(form->findChild<QPushButton*>("btnConnect"), Qt::LeftButton);
        // Both lists are read after the click returns, so they hold every window shown during that
        // logon.
        return {fingerprints, answers.Texts()};
    }

    // The logon reaches this SQL Server through this sshd's port.
    TestSqlServer server;
    TTestSshd sshd;
};

TEST_F(SSHLogonWindowTest, UnknownServerKeyIsTrustedOnlyAsTheUserChooses) {
    TDBLogon* logon = Source()->GetLogon();
    std::string knownHosts = TSSHConnection::KnownHostsFile();

    // Refusing asks once, shows one box saying the key was not accepted, leaves the logon off, and
    // writes no known-hosts file.
    auto [asked, messages] = Connect("btnRefuse");
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("was not accepted")) << messages[0].toStdString();
    EXPECT_FALSE(logon->IsConnected());
    EXPECT_FALSE(fs::exists(knownHosts));

    // Trust once connects but still writes nothing to the known-hosts file, so the next connect
    // asks again.
    std::tie(asked, messages) = Connect("btnTrustOnce");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("SHA256:"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(logon->IsConnected());
    EXPECT_TRUE(logon->GetSSHConnection()->IsConnected());
    EXPECT_FALSE(fs::exists(knownHosts));
    logon->Logoff();

    // Trust always connects and creates the known-hosts file with this key recorded.
    std::tie(asked, messages) = Connect("btnTrustAlways");
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(logon->IsConnected()) << messages.join("\n").toStdString();
    EXPECT_TRUE(fs::exists(knownHosts));
    logon->Logoff();
    // The saved logon keeps the tunnel, so the recent-logon list brings it back.
    TStringList saved;
    logon->GetLogonOption()->GetSavedNames(saved);
    ASSERT_EQ(saved.Count(), 1);
    TMsSqlDBLogonOption reread;
    reread.LoadFromRegistry(saved[0]);
    EXPECT_TRUE(reread.UseSSH);
    EXPECT_EQ(reread.SSHOption().Host, "127.0.0.1");
    EXPECT_EQ(reread.SSHOption().Port, sshd.Port());

    // The key is now recorded, so no question comes; "btnRefuse" is never clicked, and the logon
    // connects.
    std::tie(asked, messages) = Connect("btnRefuse");
    EXPECT_TRUE(asked.isEmpty()); // recorded: not asked again
    EXPECT_TRUE(logon->IsConnected()) << messages.join("\n").toStdString();
    logon->Logoff();

    // Once the server's key changes, it no longer matches the recorded one. No question is asked,
    // so TrustAlways is never clicked, and the logon fails with one message.
    sshd.ChangeHostKey();
    std::tie(asked, messages) = Connect("btnTrustAlways");
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("differs from the one recorded")) << messages[0].toStdString();
    EXPECT_FALSE(logon->IsConnected());
}

} // namespace
} // namespace zandolin::test
