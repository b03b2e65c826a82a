#include "platform/UPortProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin {

bool IsPortListening(int port) {
    if (port <= 0 || port > 65535)
        return true;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // cannot tell, so do not offer the port
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Without SO_REUSEADDR the bind fails for any socket already bound to the port.
    bool busy = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    close(fd);
    return busy;
}

} // namespace zandolin
