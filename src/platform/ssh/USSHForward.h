#pragma once
// One client connection of a tunnel and the direct-tcpip channel that carries it through SSH.

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <string>

namespace zandolin {

class TSSHForward {
public:
    // Opens a channel to destHost:destPort as the SSH server sees it and takes over the accepted client
    // socket. Raises ESSHError when the server refuses the channel; the socket is then the caller's.
    TSSHForward(ssh_session session, int clientFd, const std::string& destHost, int destPort);
    ~TSSHForward();
    TSSHForward(const TSSHForward&) = delete;
    TSSHForward& operator=(const TSSHForward&) = delete;

    int ClientFd() const { return FClientFd; }
    // The poll events worth waiting for on the client socket.
    short WantedEvents() const;
    // Moves whatever can move now in both directions, without waiting for the client.
    void Pump();
    bool Finished() const;

private:
    static int OnChannelData(ssh_session, ssh_channel, void* data, uint32_t length, int isStderr, void* self);
    static void OnChannelEof(ssh_session, ssh_channel, void* self);
    static void OnChannelClose(ssh_session, ssh_channel, void* self);

    void ReadFromClient();
    void WriteToClient();
    void ReadHeldBackData();
    void PassOnEndOfData();
    bool HasPendingOutput() const { return !FToClient.empty() || FHeldBack; }
    bool CanReadFromClient() const;

    ssh_channel FChannel = nullptr;
    int FClientFd = -1;
    ssh_channel_callbacks_struct FCallbacks{};
    std::string FToClient;      // received from the channel, not yet sent to the client
    std::size_t FSentCount = 0; // bytes of FToClient already sent
    bool FHeldBack = false;     // the channel holds data that was refused while FToClient was full
    bool FClientEof = false;
    bool FChannelEof = false;
    bool FChannelClosed = false;
    bool FClientShutDown = false;
    bool FFailed = false;
};

} // namespace zandolin
