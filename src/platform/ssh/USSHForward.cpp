#include "platform/ssh/USSHForward.h"

#include "platform/ssh/USSHSession.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zandolin {

namespace {

// Channel data beyond this is left with libssh, which then stops widening the server's send window.
constexpr std::size_t MaxPendingToClient = 1 << 20;
constexpr std::size_t ChunkSize = 32 * 1024;
constexpr int MaxReadsPerPump = 16; // so one busy client does not starve the others

bool WouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

TSSHForward::TSSHForward(ssh_session session, int clientFd, const std::string& destHost, int destPort)
    : FChannel(ssh_channel_new(session)), FClientFd(clientFd) {
    if (!FChannel)
        throw ESSHError(fmt::format("Can not create an SSH channel: {}", ssh_get_error(session)));
    ssh_callbacks_init(&FCallbacks);
    FCallbacks.userdata = this;
    FCallbacks.channel_data_function = &TSSHForward::OnChannelData;
    FCallbacks.channel_eof_function = &TSSHForward::OnChannelEof;
    FCallbacks.channel_close_function = &TSSHForward::OnChannelClose;
    ssh_set_channel_callbacks(FChannel, &FCallbacks);
    if (ssh_channel_open_forward(FChannel, destHost.c_str(), destPort, "127.0.0.1", 0) != SSH_OK) {
        std::string message = fmt::format("Can not open the SSH forward to {}:{}: {}", destHost, destPort,
                                          ssh_get_error(session));
        ssh_remove_channel_callbacks(FChannel, &FCallbacks);
        ssh_channel_free(FChannel);
        throw ESSHError(message);
    }
}

TSSHForward::~TSSHForward() {
    // libssh may keep the channel until the server confirms the close: it must not call back into us.
    ssh_remove_channel_callbacks(FChannel, &FCallbacks);
    if (ssh_channel_is_open(FChannel))
        ssh_channel_close(FChannel);
    ssh_channel_free(FChannel);
    close(FClientFd);
}

short TSSHForward::WantedEvents() const {
    short events = 0;
    if (CanReadFromClient() && ssh_channel_window_size(FChannel) > 0)
        events |= POLLIN;
    if (!FToClient.empty())
        events |= POLLOUT;
    return events;
}

void TSSHForward::Pump() {
    ReadFromClient();
    WriteToClient();
    while (FToClient.empty() && FHeldBack && !FFailed) {
        ReadHeldBackData();
        WriteToClient();
    }
    PassOnEndOfData();
}

bool TSSHForward::Finished() const {
    if (FFailed)
        return true;
    return !HasPendingOutput() && (FChannelClosed || (FClientEof && FChannelEof));
}

bool TSSHForward::CanReadFromClient() const {
    return !FClientEof && !FChannelClosed && !FFailed;
}

// Reads no more than the server's window allows, so writing to the channel never waits for it.
void TSSHForward::ReadFromClient() {
    std::array<char, ChunkSize> buffer;
    for (int reads = 0; reads < MaxReadsPerPump && CanReadFromClient(); ++reads) {
        std::size_t window = ssh_channel_window_size(FChannel);
        if (window == 0)
            return;
        ssize_t count = recv(FClientFd, buffer.data(), std::min(window, buffer.size()), MSG_DONTWAIT);
        if (count > 0) {
            if (ssh_channel_write(FChannel, buffer.data(), static_cast<uint32_t>(count)) != count)
                FFailed = true;
        } else if (count == 0) {
            FClientEof = true;
            ssh_channel_send_eof(FChannel);
        } else if (errno != EINTR) {
            FFailed = !WouldBlock();
            return;
        }
    }
}

void TSSHForward::WriteToClient() {
    while (FSentCount < FToClient.size()) {
        ssize_t count = send(FClientFd, FToClient.data() + FSentCount, FToClient.size() - FSentCount,
                             MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count > 0) {
            FSentCount += static_cast<std::size_t>(count);
        } else if (errno != EINTR) {
            FFailed = !WouldBlock();
            break;
        }
    }
    // Drop what was sent, so a client that keeps up only just does not make the buffer grow forever.
    if (FSentCount == FToClient.size() || FSentCount >= MaxPendingToClient / 2) {
        FToClient.erase(0, FSentCount);
        FSentCount = 0;
    }
}

void TSSHForward::ReadHeldBackData() {
    std::array<char, ChunkSize> buffer;
    int count = ssh_channel_read_nonblocking(FChannel, buffer.data(), buffer.size(), 0);
    if (count > 0)
        FToClient.append(buffer.data(), static_cast<std::size_t>(count));
    if (count < static_cast<int>(buffer.size()))
        FHeldBack = false; // drained, at its end, or failed (then the close or error follows)
}

// The server's end of data becomes the client's, once everything before it has been delivered.
void TSSHForward::PassOnEndOfData() {
    if (FChannelEof && !HasPendingOutput() && !FClientShutDown && !FFailed) {
        shutdown(FClientFd, SHUT_WR);
        FClientShutDown = true;
    }
}

int TSSHForward::OnChannelData(ssh_session, ssh_channel, void* data, uint32_t length, int isStderr,
                               void* self) {
    auto* forward = static_cast<TSSHForward*>(self);
    if (isStderr)
        return static_cast<int>(length); // a forward has no error stream
    if (forward->FToClient.size() - forward->FSentCount >= MaxPendingToClient) {
        forward->FHeldBack = true;
        return 0;
    }
    // libssh hands over all unconsumed data from its start, so appending keeps the order.
    forward->FToClient.append(static_cast<const char*>(data), length);
    forward->FHeldBack = false;
    return static_cast<int>(length);
}

void TSSHForward::OnChannelEof(ssh_session, ssh_channel, void* self) {
    static_cast<TSSHForward*>(self)->FChannelEof = true;
}

void TSSHForward::OnChannelClose(ssh_session, ssh_channel, void* self) {
    static_cast<TSSHForward*>(self)->FChannelClosed = true;
}

} // namespace zandolin
