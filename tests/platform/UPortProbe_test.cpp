/*
 * Tests IsPortListening, which tells whether a TCP port on loopback is taken. The helper TListener
 * binds and listens on a given IPv4 address and reports the port it got. Ports outside 1..65535
 * count as taken, so they are never offered.
 */
#include "platform/UPortProbe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin {
namespace {

// A socket listening on address:port (port 0 picks a free one); closed with the object.
class TListener {
public:
    // With port 0 the kernel picks a free port, and getsockname reads back the one actually bound;
    // the address is given in host byte order.
    explicit TListener(in_addr_t address, int port = 0) {
        FFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(static_cast<uint16_t>(port));
        bound.sin_addr.s_addr = htonl(address);
        socklen_t length = sizeof bound;
        // A failure is recorded but does not stop the constructor, so the test goes on and fails
        // where the port is used.
        if (bind(FFd, reinterpret_cast<sockaddr*>(&bound), length) != 0 || listen(FFd, 1) != 0)
            ADD_FAILURE() << "cannot listen";
        getsockname(FFd, reinterpret_cast<sockaddr*>(&bound), &length);
        FPort = ntohs(bound.sin_port);
    }
    ~TListener() { close(FFd); }
    int Port() const { return FPort; }

private:
    int FFd = -1;
    int FPort = 0;
};

TEST(PortProbe, ListeningPortIsBusyAndFreedPortIsNot) {
    int port = 0;
    {
        TListener listener(INADDR_LOOPBACK);
        port = listener.Port();
        EXPECT_TRUE(IsPortListening(port));
    }
    // With the listener closed, the port reads as free.
    EXPECT_FALSE(IsPortListening(port));
    // Binding the same port again succeeds only if the probe closed its own socket.
    TListener again(INADDR_LOOPBACK, port); // the probe left nothing bound behind
    EXPECT_EQ(again.Port(), port);
}

TEST(PortProbe, ListenerOnAllAddressesMakesLoopbackBusy) {
    TListener listener(INADDR_ANY);
    EXPECT_TRUE(IsPortListening(listener.Port()));
}

TEST(PortProbe, OutOfRangePortsAreNeverOffered) {
    // 0, -1 and 65536 all report as taken.
    for (int port : {0, -1, 65536})
        EXPECT_TRUE(IsPortListening(port)) << port;
}

} // namespace
} // namespace zandolin
