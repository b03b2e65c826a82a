/*
 * Tests the source side's SQL Server logon window against a running test server. It covers the
 * defaults, connecting and remembering the logon, failing with a wrong password, and cancelling an
 * attempt to a host that never answers. It also covers asking for a missing server, listing
 * databases and the three use modes. Each test gets the window from the source logon driver, fills
 * it with TypeLogon and presses its buttons, while TModalAnswers closes message boxes and keeps
 * their texts for checking.
 */
#include "LogonWindowTest.h"
#include "base/UStringList.h"
#include "db/UDBLogonOption.h"
#include "plugins/mssql/ui/UMsSqlLogonForm.h"
#include "support/TestSqlServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin::test {
namespace {

class MsSqlLogonFormTest : public LogonWindowTest {
protected:
    TMsSqlLogonForm* Form() { return FormOf<TMsSqlLogonForm>(Source()); }

    // Types a SQL Server authentication logon into the window.
    void TypeLogon(TMsSqlLogonForm* form, const std::string& password, const std::string& database) {
        auto* server = Control<QLineEdit>(form, "edServer");
        // Cleared first because the edit may hold a default or saved server and key clicks append
        // to it.
        server->clear();
        QTest::keyClicks(server, "127.0.0.1");
        Control<QSpinBox>(form, "edtPort")->setValue(Server.Port());
        // This choice enables the user and password edits, which Windows Authentication leaves
        // disabled.
        Control<QComboBox>(form, "cbbAuthentication")->setCurrentText("SQL Server Authentication");
        auto* user = Control<QLineEdit>(form, "edUsername");
        user->clear();
        QTest::keyClicks(user, QString::fromStdString(Server.User()));
        auto* passwordEdit = Control<QLineEdit>(form, "edPassword");
        passwordEdit->clear();
        QTest::keyClicks(passwordEdit, QString::fromStdString(password));
        Control<QComboBox>(form, "cbbDatabase")->setEditText(QString::fromStdString(database));
    }

    QString Status(QWidget* form) { return Control<QLabel>(form, "lblConnect")->text(); }

    TestSqlServer Server;
};

TEST_F(MsSqlLogonFormTest, StartsWithWindowsAuthenticationAndLocalhost) {
    TMsSqlLogonForm* form = Form();
    EXPECT_EQ(Control<QLineEdit>(form, "edServer")->text(), "localhost"); // no saved logons yet
    EXPECT_EQ(Control<QSpinBox>(form, "edtPort")->value(), 1433);
    EXPECT_EQ(Control<QComboBox>(form, "cbbAuthentication")->currentText(), "Windows Authentication");
    EXPECT_EQ(Control<QComboBox>(form, "cbbDatabase")->currentText(), "master");
    EXPECT_EQ(Status(form), "Not Connected.");
    EXPECT_FALSE(Control<QLineEdit>(form, "edUsername")->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(form, "edPassword")->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(form, "chkSavePassword")->isEnabled());

    // Switching to index 1 enables the user and password edits.
    Control<QComboBox>(form, "cbbAuthentication")->setCurrentIndex(1);
    EXPECT_TRUE(Control<QLineEdit>(form, "edUsername")->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(form, "edPassword")->isEnabled());
}

TEST_F(MsSqlLogonFormTest, ConnectsAndKeepsTheLogonAsRecentLogon) {
    TMsSqlLogonForm* form = Form();
    TypeLogon(form, Server.Password(), Server.Database());
    QTest::mouseClick(Control<QPushButton>(form, "btnConnect"), Qt::LeftButton);
    ASSERT_TRUE(Source()->GetLogon()->IsConnected());
    EXPECT_EQ(Status(form), "Connected.");

    std::string name =
        Server.User() + "@127.0.0.1:" + std::to_string(Server.Port()) + ":" + Server.Database();
    TDBLogonOption* option = Source()->GetLogon()->GetLogonOption();
    TStringList saved;
    option->GetSavedNames(saved);
    EXPECT_EQ(saved, TStringList{name});
    // The source side's last logon is recorded under the key 'Source'.
    EXPECT_EQ(option->GetLastName("Source"), name);

    // The window made again shows the saved logon; the password was not to be saved.
    Source()->GetLogon()->Logoff();
    // Clearing these edits proves that the values read next are loaded again from the saved logon
    // and are not left over.
    Control<QLineEdit>(form, "edServer")->clear();
    Control<QLineEdit>(form, "edUsername")->clear();
    form = Form();
    EXPECT_EQ(Control<QComboBox>(form, "cbbRecentDatabases")->currentText(), QString::fromStdString(name));
    EXPECT_EQ(Control<QLineEdit>(form, "edServer")->text(), "127.0.0.1");
    EXPECT_EQ(Control<QSpinBox>(form, "edtPort")->value(), Server.Port());
    EXPECT_EQ(Control<QLineEdit>(form, "edUsername")->text(), QString::fromStdString(Server.User()));
    EXPECT_EQ(Control<QLineEdit>(form, "edPassword")->text(), "");
    EXPECT_EQ(Control<QComboBox>(form, "cbbAuthentication")->currentText(), "SQL Server Authentication");
    EXPECT_EQ(Status(form), "Not Connected.");
}

TEST_F(MsSqlLogonFormTest, WrongPasswordIsShownAsWarningAndLeavesTheSideLoggedOff) {
    TMsSqlLogonForm* form = Form();
    TypeLogon(form, "not the password", Server.Database());
    TModalAnswers answers(CloseBox);
    QTest::mouseClick(Control<QPushButton>(form, "btnConnect"), Qt::LeftButton);
    // The failure is reported exactly once, and no logon is saved for it.
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts()[0].contains("Login failed")) << answers.Texts()[0].toStdString();
    EXPECT_EQ(Status(form), "Cannot Connect.");
    EXPECT_FALSE(Source()->GetLogon()->IsConnected());
    TStringList saved;
    Source()->GetLogon()->GetLogonOption()->GetSavedNames(saved);
    EXPECT_TRUE(saved.IsEmpty());
}

// A host that takes the connection and never answers: the window answers meanwhile, "Connect" turns
// into "Cancel", and Cancel gives the attempt up at once, leaving the side logged off and no message.
TEST_F(MsSqlLogonFormTest, ConnectToASilentHostCanBeCancelled) {
    // Binding to the loopback address with port 0 lets the kernel pick a free port, which
    // getsockname then reads back.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(silent, 4), 0); // connections are taken by the kernel, never served
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TMsSqlLogonForm* form = Form();
    TypeLogon(form, Server.Password(), Server.Database());
    // Only the port changes, so the window targets the silent socket instead of the test server.
    Control<QSpinBox>(form, "edtPort")->setValue(ntohs(address.sin_port));
    auto* button = Control<QPushButton>(form, "btnConnect");
    QString caption, status;
    // Fires while the connect attempt is under way, as the window keeps handling events then. It
    // reads the caption and status, then clicks the button again to cancel.
    QTimer::singleShot(100, form, [&] {
        caption = button->text();
        status = Status(form);
        QTest::mouseClick(button, Qt::LeftButton);
    });
    TModalAnswers answers(CloseBox);
    // Returns only after the attempt ends, here through the timer's cancel; that is why the
    // captured caption and status can be checked afterwards.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(caption, "Cancel");
    EXPECT_EQ(status, "Connecting ...");
    EXPECT_EQ(button->text(), "Connect");
    EXPECT_EQ(Status(form), "Not Connected.");
    EXPECT_FALSE(Source()->GetLogon()->IsConnected());
    // No message box appeared at all, so the cancelled attempt reports no error.
    EXPECT_EQ(answers.Count(), 0);
    // Closed only at the end so the port stays taken and silent for the whole attempt.
    close(silent);
}

TEST_F(MsSqlLogonFormTest, EmptyServerIsAskedForAndNothingConnects) {
    TMsSqlLogonForm* form = Form();
    TypeLogon(form, Server.Password(), Server.Database());
    // Spaces alone count as no server.
    Control<QLineEdit>(form, "edServer")->setText("  ");
    TModalAnswers answers(CloseBox);
    // Called directly; it returns false before any connection is tried.
    EXPECT_FALSE(form->ConnectByControls());
    EXPECT_EQ(answers.Texts(), QStringList{"Please input Server."});
    EXPECT_FALSE(Source()->GetLogon()->IsConnected());
}

TEST_F(MsSqlLogonFormTest, DatabaseDropDownListsTheServersDatabases) {
    TMsSqlLogonForm* form = Form();
    TypeLogon(form, Server.Password(), Server.Database());
    auto* databases = Control<QComboBox>(form, "cbbDatabase");
    // Opening the popup makes the window list the server's databases with the typed logon.
    databases->showPopup();
    databases->hidePopup();
    EXPECT_GE(databases->count(), 2);
    EXPECT_GE(databases->findText(QString::fromStdString(Server.Database())), 0);
    EXPECT_GE(databases->findText("master"), 0);
    EXPECT_EQ(databases->currentText(), QString::fromStdString(Server.Database()));
    EXPECT_FALSE(Source()->GetLogon()->IsConnected()); // listing closes the connection again

    // A failed listing says why and keeps the list.
    Control<QLineEdit>(form, "edPassword")->setText("wrong");
    databases->setEditText("other");
    // With the wrong password the listing fails and shows one warning, but the earlier items stay.
    TModalAnswers answers(CloseBox);
    databases->showPopup();
    databases->hidePopup();
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts()[0].contains("Login failed")) << answers.Texts()[0].toStdString();
    EXPECT_GE(databases->findText(QString::fromStdString(Server.Database())), 0);
}

TEST_F(MsSqlLogonFormTest, SingleLogonClosesOnSuccessAndConfigModeSaysSuccessful) {
    TMsSqlLogonForm* form = Form();
    // In single logon mode a successful connect closes the window as an accepted dialog.
    form->SetFormUseMode(fumSingleLogon);
    EXPECT_EQ(form->windowTitle(), "Logon - Zandolin");
    TypeLogon(form, Server.Password(), Server.Database());
    EXPECT_TRUE(form->ConnectByControls());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);

    Source()->GetLogon()->Logoff();
    form = Form();
    // Config mode only tests the logon: the button is captioned differently, the status starts
    // empty and success shows in the status.
    form->SetFormUseMode(fumConfig);
    EXPECT_EQ(Control<QPushButton>(form, "btnConnect")->text(), "Test Connection");
    EXPECT_EQ(Status(form), "");
    TypeLogon(form, Server.Password(), Server.Database());
    EXPECT_TRUE(form->ConnectByControls());
    EXPECT_EQ(Status(form), "Successful!");

    // Modes can change on a shown window; switch logon mode hides the controls for connecting and
    // the status.
    form->SetFormUseMode(fumSwitchLogon);
    EXPECT_TRUE(Control<QPushButton>(form, "btnConnect")->isHidden());
    EXPECT_TRUE(Control<QPushButton>(form, "btnHelp")->isHidden());
    EXPECT_TRUE(Control<QLabel>(form, "lblConnect")->isHidden());
}

} // namespace
} // namespace zandolin::test
