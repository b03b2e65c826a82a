#include "LogonWindowTest.h"
#include "db/USSHConnection.h"
#include "db/USSHConnectionOption.h"
#include "plugins/mssql/UMsSqlDBLogonOption.h"
#include "plugins/mssql/ui/UMsSqlLogonForm.h"
#include "support/TestSqlServer.h"
#include "support/TestSshd.h"
#include "ui/USSHHostKeyDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zandolin::test {
namespace {

namespace fs = std::filesystem;

TEST(SSHHostKeyDlgTest, ShowsTheKeyAndReturnsTheChoice) {
    TSSHServerKey key{
        "db.example.org", 2222, "ssh-ed25519",
        "SHA256:abcdef",  256,  "The authenticity of server can not be verified.\r\nAre you sure?"};
    const std::pair<const char*, TSSHKeyTrust> choices[] = {{"btnTrustOnce", TSSHKeyTrust::TrustOnce},
                                                            {"btnTrustAlways", TSSHKeyTrust::TrustAlways},
                                                            {"btnRefuse", TSSHKeyTrust::Refuse}};
    for (auto [button, trust] : choices) {
        TSSHHostKeyDlg dialog(key);
        dialog.open();
        EXPECT_EQ(dialog.findChild<QLineEdit*>("edHost")->text(), "db.example.org:2222");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("edKeyType")->text(), "ssh-ed25519 (256 bits)");
        EXPECT_EQ(dialog.findChild<QLineEdit*>("edFingerprint")->text(), "SHA256:abcdef");
        EXPECT_EQ(dialog.findChild<QLabel*>("lblQuestion")->text(),
                  "The authenticity of server can not be verified.\nAre you sure?");
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Decision(), trust) << button;
    }
    TSSHHostKeyDlg closed(key);
    closed.open();
    QTest::keyClick(&closed, Qt::Key_Escape);
    EXPECT_EQ(closed.Decision(), TSSHKeyTrust::Refuse);
}

// A SQL Server logon through a real SSH tunnel, from a saved logon that says so.
class SSHLogonWindowTest : public LogonWindowTest {
protected:
    void SetUp() override {
        LogonWindowTest::SetUp();
        sshd.InstallClientKey();
        auto& option = dynamic_cast<TMsSqlDBLogonOption&>(*Source()->GetLogon()->GetLogonOption());
        option.Server = "127.0.0.1";
        option.Port = std::to_string(server.Port());
        option.Database = server.Database();
        option.Authentication = "SQL Server Authentication";
        option.UserName = server.User();
        option.Password = server.Password();
        option.SavePassword = true;
        option.UseSSH = true;
        option.SSHOption().Host = "127.0.0.1";
        option.SSHOption().Port = sshd.Port();
        option.SSHOption().UserName = sshd.UserName();
        option.SaveToRegistry("through the tunnel");
        TSSHConnection* ssh = Source()->GetLogon()->GetSSHConnection();
        ssh->AuthenticationKind = "PublicKey";
        ssh->LocalPort = FreeLocalPort();
    }

    // Connects from the window, answering the key question with `button`; the fingerprints asked
    // about and the texts of the message boxes shown.
    std::pair<QStringList, QStringList> Connect(const char* button) {
        QStringList fingerprints;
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
        return {fingerprints, answers.Texts()};
    }

    TestSqlServer server;
    TTestSshd sshd;
};

TEST_F(SSHLogonWindowTest, UnknownServerKeyIsTrustedOnlyAsTheUserChooses) {
    TDBLogon* logon = Source()->GetLogon();
    std::string knownHosts = TSSHConnection::KnownHostsFile();

    auto [asked, messages] = Connect("btnRefuse");
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("was not accepted")) << messages[0].toStdString();
    EXPECT_FALSE(logon->IsConnected());
    EXPECT_FALSE(fs::exists(knownHosts));

    std::tie(asked, messages) = Connect("btnTrustOnce");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("SHA256:"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    EXPECT_TRUE(logon->IsConnected());
    EXPECT_TRUE(logon->GetSSHConnection()->IsConnected());
    EXPECT_FALSE(fs::exists(knownHosts));
    logon->Logoff();

    std::tie(asked, messages) = Connect("btnTrustAlways");
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(logon->IsConnected());
    EXPECT_TRUE(fs::exists(knownHosts));
    logon->Logoff();

    std::tie(asked, messages) = Connect("btnRefuse");
    EXPECT_TRUE(asked.isEmpty()); // recorded: not asked again
    EXPECT_TRUE(logon->IsConnected());
    logon->Logoff();

    sshd.ChangeHostKey();
    std::tie(asked, messages) = Connect("btnTrustAlways");
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("differs from the one recorded")) << messages[0].toStdString();
    EXPECT_FALSE(logon->IsConnected());
}

} // namespace
} // namespace zandolin::test
