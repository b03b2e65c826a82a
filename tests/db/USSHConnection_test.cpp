/*
 * Tests the SSH tunnel against a local test sshd and echo server. They cover forwarding a local
 * port, searching past busy local ports, trusting the server's host key, SQL Server logons over
 * ODBC through the tunnel, and a wrong password. TPortHolder keeps a port busy, EchoThrough sends
 * text through a port and collects the reply, and TOdbcLogon runs one-value queries. The fixture
 * trusts the client key and points the tunnel at the sshd, with the echo server as the remote end
 * and a free local port. TearDown deletes the known-hosts file, so no test inherits another's
 * trusted key.
 */
#include "db/USSHConnection.h"
#include "platform/UPortProbe.h"
#include "support/TestListener.h"
#include "support/TestSqlServer.h"
#include "support/TestSshd.h"

#include <arpa/inet.h>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zandolin {
namespace {

using testing::HasSubstr;

// Holds a port busy with a listening socket for its lifetime.
class TPortHolder {
public:
    explicit TPortHolder(int port) : FFd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = test::LoopbackAddress(port);
        // A failure to bind or listen is recorded, but the test keeps running.
        if (bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(FFd, 1) != 0)
            ADD_FAILURE() << "cannot hold port " << port;
    }
    ~TPortHolder() { close(FFd); }

private:
    int FFd;
};

// Sends text through 127.0.0.1:port to the echo server, ends its side and returns all that comes back.
std::string EchoThrough(int port, const std::string& text) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = test::LoopbackAddress(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "cannot connect";
    }
    // MSG_NOSIGNAL turns a write to a closed peer into an error return rather than a SIGPIPE.
    // Shutting the write side tells the echo server the text has ended, so it closes and the recv
    // loop reaches 0.
    send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[256];
    for (ssize_t count; (count = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(count));
    close(fd);
    return answer;
}

// Runs a one-value query over ODBC with the connection string; the value, or the driver's complaint.
class TOdbcLogon {
public:
    explicit TOdbcLogon(const std::string& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
        // ODBC needs the version set on the environment before a connection handle is taken from
        // it.
        SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str()));
        FConnected = SQL_SUCCEEDED(
            SQLDriverConnect(FDbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~TOdbcLogon() {
        if (FConnected)
            SQLDisconnect(FDbc);
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
    }

    std::string QueryValue(const std::string& sql) const {
        if (!FConnected)
            return "not connected";
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &statement);
        char value[512] = "";
        SQLLEN length = 0;
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str()));
        // The steps stop at the first one that fails. A value longer than the 511 bytes the buffer
        // can hold comes back cut short.
        bool fetched = SQL_SUCCEEDED(SQLExecDirect(statement, text, SQL_NTS)) &&
                       SQL_SUCCEEDED(SQLFetch(statement)) &&
                       SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_CHAR, value, sizeof value, &length));
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return fetched ? value : "query failed";
    }

private:
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FConnected = false;
};

class SSHConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        sshd.InstallClientKey();
        ssh.Host = "127.0.0.1";
        ssh.Port = sshd.Port();
        ssh.UserName = sshd.UserName();
        ssh.AuthenticationKind = "PublicKey";
        ssh.RemotePort = echo.Port();
        ssh.LocalPort = test::FreeLocalPort();
    }
    void TearDown() override { std::filesystem::remove(TSSHConnection::KnownHostsFile()); }
    void TrustServer() { sshd.TrustHostKey(TSSHConnection::KnownHostsFile()); }

    // Returns an empty string on success, and the exception text otherwise.
    std::string ConnectError() {
        try {
            ssh.Connect();
            return "";
        } catch (const ESSHError& e) {
            return e.what();
        }
    }

    test::TTestSshd sshd;
    test::TEchoServer echo;
    TSSHConnection ssh;
};

TEST_F(SSHConnectionTest, ForwardsLocalPortToRemotePortAndReconnects) {
    TrustServer();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ConnectError(), "");
        EXPECT_TRUE(ssh.IsConnected());
        EXPECT_EQ(EchoThrough(ssh.LocalPort, "round trip"), "round trip");
        EXPECT_EQ(EchoThrough(ssh.LocalPort, "again"), "again");
        ssh.Disconnect();
        EXPECT_FALSE(ssh.IsConnected());
    }
    // Two rounds of two echoes each reach the echo server as four separate connections: each local
    // connection gets its own forwarded connection.
    EXPECT_EQ(echo.Accepted(), 4);
}

// Uses fixed ports above the default: the end-to-end tests' sessions tunnel through the default port
// while this test runs beside them, and no other test takes these.
TEST_F(SSHConnectionTest, WalksPastBusyLocalPortsAndKeepsThePortFound) {
    const int first = TSSHConnection::DefaultLocalPort + 100;
    // The test is skipped when any port in the searched range is already taken, because then the
    // port it would find cannot be known ahead.
    for (int port = first; port < first + TSSHConnection::LocalPortSearchCount; ++port)
        if (IsPortListening(port))
            GTEST_SKIP() << "port " << port << " is already in use on this machine";
    TrustServer();
    ssh.LocalPort = first;
    {
        TPortHolder busy1(first), busy2(first + 1);
        ASSERT_EQ(ConnectError(), "");
        // The first two ports are held, so the search settles on the third one and stores it back
        // in LocalPort.
        EXPECT_EQ(ssh.LocalPort, first + 2);
        EXPECT_EQ(EchoThrough(first + 2, "via the third port"), "via the third port");
        ssh.Disconnect();
    }
    ASSERT_EQ(ConnectError(), ""); // the freed ports before it are not searched again
    EXPECT_EQ(ssh.LocalPort, first + 2);
    ssh.Disconnect();

    std::vector<std::unique_ptr<TPortHolder>> allBusy;
    // Holding every port the search would try from first+2 leaves it nothing to use, so Connect
    // must fail with the message below and stay disconnected.
    for (int port = first + 2; port < first + 2 + TSSHConnection::LocalPortSearchCount; ++port)
        allBusy.push_back(std::make_unique<TPortHolder>(port));
    EXPECT_EQ(ConnectError(), "Can not use SSH tunneling: bing listen port error.");
    EXPECT_FALSE(ssh.IsConnected());
}

TEST_F(SSHConnectionTest, UnknownServerKeyNeedsTheConfirmationAndIsAskedOnlyOnce) {
    // With no callback set, an unknown host key fails the connect.
    EXPECT_THAT(ConnectError(), HasSubstr("Connect once from the logon window and accept the key"));

    int questions = 0;
    ssh.SetConfirmServerKey([&](const TSSHServerKey& key) {
        ++questions;
        // Only the unknown-server question is answered with TrustAlways. Any other question is
        // refused.
        return key.Question.starts_with("The authenticity of server can not be verified.")
                   ? TSSHKeyTrust::TrustAlways
                   : TSSHKeyTrust::Refuse;
    });
    ASSERT_EQ(ConnectError(), "");
    ASSERT_EQ(ConnectError(), "");
    // The second connect finds the key already recorded in the known-hosts file and does not ask
    // again.
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(std::filesystem::exists(TSSHConnection::KnownHostsFile()));

    sshd.ChangeHostKey();
    // A changed host key is refused without calling the callback, so the count stays at 1.
    EXPECT_THAT(ConnectError(), HasSubstr("differs from the one recorded"));
    EXPECT_EQ(questions, 1);
}

// The way a logon uses the tunnel: the database port as RemotePort, the driver pointed at the local
// port, and more than one driver connection through the one tunnel.
TEST_F(SSHConnectionTest, CarriesSqlServerLogonsThroughTheTunnel) {
    test::TestSqlServer server;
    TrustServer();
    ssh.RemotePort = server.Port();
    ASSERT_EQ(ConnectError(), "");

    std::string direct = ";PORT=" + std::to_string(server.Port()) + ";";
    std::string connectionString = server.OdbcConnectionString();
    // The driver's PORT entry is swapped from the server's own port to the tunnel's local port, so
    // both logons go through the tunnel.
    connectionString.replace(connectionString.find(direct), direct.size(),
                             ";PORT=" + std::to_string(ssh.LocalPort) + ";");
    TOdbcLogon first(connectionString);
    TOdbcLogon second(connectionString);
    EXPECT_EQ(first.QueryValue("select count(*) from dbo.Customers"), "5");
    EXPECT_EQ(second.QueryValue("select Email from dbo.Customers where CustomerId = 1"), "zoe@example.com");
    // The expected text is UTF-8. The literal is split after \xB8 because b is a hex digit and
    // would otherwise be read as part of that escape.
    EXPECT_EQ(first.QueryValue("select City from dbo.Customers where CustomerId = 2"), "K\xC3\xB8"
                                                                                       "benhavn");
}

TEST_F(SSHConnectionTest, WrongPasswordFailsWithTheServersReason) {
    TrustServer();
    ssh.AuthenticationKind = "Password";
    // The tunnel switches to password authentication, and the server's own reason must appear in
    // the error.
    ssh.Password = "not the password";
    std::string error = ConnectError();
    EXPECT_THAT(error, HasSubstr("failed: Access denied"));
    EXPECT_FALSE(ssh.IsConnected());
}

} // namespace
} // namespace zandolin
