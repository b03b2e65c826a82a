/*
 * Checks a local port forward that carries TCP connections through an SSH session to a destination
 * behind it, here an echo server beside the test sshd. OpenTunnel connects a session against the
 * recorded host key and hands it, owned, to a TSSHTunnel listening on a free local port. TClient
 * then acts as the local program, using plain blocking sockets. The tests cover data in both
 * directions, several clients at once, large transfers, a refused destination, closing the tunnel
 * and losing the SSH connection, and they read IsRunning and LastError for the tunnel's own state.
 */
#include "platform/ssh/USSHTunnel.h"
#include "support/TestSshd.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zandolin {
namespace {

// A blocking client connection to 127.0.0.1:port.
class TClient {
public:
    explicit TClient(int port) : FFd(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot connect to port " << port;
    }
    ~TClient() { close(FFd); }

    void Send(const std::string& data) const {
        for (std::size_t sent = 0; sent < data.size();) {
            // MSG_NOSIGNAL makes a send on a closed connection return an error instead of raising
            // SIGPIPE. ASSERT_GT then returns from Send and leaves the rest unsent.
            ssize_t count = send(FFd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(count, 0);
            sent += static_cast<std::size_t>(count);
        }
    }
    void EndSending() const { shutdown(FFd, SHUT_WR); }

    // Reads size bytes, or fewer when the connection ends first.
    std::string Receive(std::size_t size) const {
        std::string data(size, '\0');
        std::size_t received = 0;
        // Loops because recv may return fewer bytes than asked. A return of 0 (end) or -1 (error)
        // stops early, and the string is shrunk to what arrived.
        while (received < size) {
            ssize_t count = recv(FFd, data.data() + received, size - received, 0);
            if (count <= 0)
                break;
            received += static_cast<std::size_t>(count);
        }
        data.resize(received);
        return data;
    }
    bool AtEnd() const {
        char byte;
        // Blocks until a byte or the end arrives. The result is true only when recv returns 0, the
        // orderly end; a byte or an error gives false.
        return recv(FFd, &byte, 1, 0) == 0;
    }

private:
    int FFd;
};

bool CanConnect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    // The same seed always yields the same bytes, so a failing run can be repeated exactly.
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    return data;
}

class SSHTunnelTest : public testing::Test {
protected:
    void SetUp() override {
        sshd.InstallClientKey();
        sshd.TrustHostKey(KnownHosts);
    }

    std::unique_ptr<TSSHTunnel> OpenTunnel(int destPort) {
        auto session = std::make_unique<TSSHSession>();
        session->Connect({"127.0.0.1", sshd.Port(), sshd.UserName(), TSSHAuthKind::PublicKey, "", KnownHosts},
                         {});
        // The tunnel takes ownership of the connected session, and the local port comes from
        // FreeLocalPort.
        return std::make_unique<TSSHTunnel>(std::move(session), test::FreeLocalPort(), "127.0.0.1", destPort);
    }

    const std::string KnownHosts = std::string(std::getenv("HOME")) + "/tunnel_known_hosts";
    test::TTestSshd sshd;
    test::TEchoServer echo;
};

TEST_F(SSHTunnelTest, CarriesDataBothWaysAndPassesOnTheEnd) {
    auto tunnel = OpenTunnel(echo.Port());
    TClient client(tunnel->LocalPort());
    client.Send("hello through ssh");
    // 17 is the length of the text sent, so the whole echo arrives before the next send.
    EXPECT_EQ(client.Receive(17), "hello through ssh");
    client.Send("second");
    client.EndSending();
    EXPECT_EQ(client.Receive(6), "second");
    // The half-close passes through the tunnel and the echo and returns as the end of the client's
    // input, while the tunnel stays running for other clients.
    EXPECT_TRUE(client.AtEnd());
    EXPECT_TRUE(tunnel->IsRunning());
}

TEST_F(SSHTunnelTest, ServesSeveralClientsAtOnce) {
    auto tunnel = OpenTunnel(echo.Port());
    TClient first(tunnel->LocalPort());
    TClient second(tunnel->LocalPort());
    first.Send("one");
    second.Send("two");
    // Reading the second client first shows that its echo does not wait behind the first client's.
    EXPECT_EQ(second.Receive(3), "two");
    EXPECT_EQ(first.Receive(3), "one");
    // Two accepted connections mean each local client got its own connection to the destination.
    EXPECT_EQ(echo.Accepted(), 2);
}

// Several megabytes each way at once, more than any window or buffer, while a second client stays
// responsive: the forward must hold back without losing, reordering or blocking anything.
TEST_F(SSHTunnelTest, StreamsLargeDataBothWaysConcurrently) {
    auto tunnel = OpenTunnel(echo.Port());
    // 8 << 20 is 8388608 bytes. Sending runs on its own thread because the echo returns
    // everything: one thread sending all of it first would stall once the unread replies filled
    // the buffers.
    const std::string data = RandomBytes(8 << 20, 7);
    TClient bulk(tunnel->LocalPort());
    std::thread writer([&] { bulk.Send(data); });
    TClient small(tunnel->LocalPort());
    small.Send("ping");
    EXPECT_EQ(small.Receive(4), "ping");
    EXPECT_TRUE(bulk.Receive(data.size()) == data);
    writer.join();
}

TEST_F(SSHTunnelTest, RefusedDestinationClosesTheClientAndIsReported) {
    // Nothing listens on this free port, so every forward to it is refused.
    auto tunnel = OpenTunnel(test::FreeLocalPort());
    TClient client(tunnel->LocalPort());
    EXPECT_TRUE(client.AtEnd());
    EXPECT_THAT(tunnel->LastError(), testing::HasSubstr("Can not open the SSH forward to 127.0.0.1:"));
    EXPECT_TRUE(tunnel->IsRunning());
}

TEST_F(SSHTunnelTest, ClosingTheTunnelEndsOpenConnectionsAndFreesThePort) {
    auto tunnel = OpenTunnel(echo.Port());
    int port = tunnel->LocalPort();
    TClient client(port);
    client.Send("x");
    EXPECT_EQ(client.Receive(1), "x");
    // Destroying the tunnel must end the client's connection, which Receive then sees as an empty
    // read, and must release the listening port.
    tunnel.reset();
    EXPECT_EQ(client.Receive(1), "");
    EXPECT_FALSE(CanConnect(port));
}

TEST_F(SSHTunnelTest, LostConnectionEndsClientsAndStopsTheTunnel) {
    auto tunnel = OpenTunnel(echo.Port());
    TClient client(tunnel->LocalPort());
    client.Send("x");
    EXPECT_EQ(client.Receive(1), "x");
    // Ends the SSH connection from the server side while a client is still connected.
    sshd.DropConnections();
    EXPECT_TRUE(client.AtEnd());
    EXPECT_THAT(tunnel->LastError(), testing::HasSubstr("The SSH connection was lost"));
    EXPECT_FALSE(tunnel->IsRunning());
    EXPECT_FALSE(CanConnect(tunnel->LocalPort()));
}

} // namespace
} // namespace zandolin
