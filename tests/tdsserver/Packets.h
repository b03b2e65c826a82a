#pragma once
// The packet layer: splits and joins TDS messages into packets on a socket, applies the packet
// delay fault and notices a client's attention (cancel) while a response is being written.

#include "Bytes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

struct ssl_st;

namespace zandolin::tds {

enum class PacketType : uint8_t {
    SqlBatch = 0x01,
    Rpc = 0x03,
    TabularResult = 0x04,
    Attention = 0x06,
    BulkLoad = 0x07,
    TransactionManager = 0x0E,
    Login7 = 0x10,
    Sspi = 0x11,
    PreLogin = 0x12,
};

// The peer went away or the connection was dropped on purpose; ends the session quietly.
class ConnectionClosed : public std::runtime_error {
public:
    ConnectionClosed() : std::runtime_error("connection closed") {}
};

class PacketChannel {
public:
    explicit PacketChannel(int fd) : Fd(fd) {}
    ~PacketChannel();
    PacketChannel(const PacketChannel&) = delete;
    PacketChannel& operator=(const PacketChannel&) = delete;

    // From now on packets travel inside the TLS session (which the channel then owns), or, after
    // StopTls, in plain text again.
    void StartTls(ssl_st* session) { Tls = session; }
    void StopTls();
    // One whole message of the given type (the TLS handshake's PRELOGIN packets).
    void SendMessage(PacketType type, const Bytes& payload);

    // Reads one whole message; false when the client closed the connection.
    bool ReadMessage(PacketType& type, Bytes& payload);

    void SetPacketSize(size_t size);
    size_t PacketSize() const { return Size; }
    void SetDelay(std::chrono::milliseconds delay) { Delay = delay; }

    // Buffers response bytes; full packets go out as soon as they are complete.
    void Write(const uint8_t* data, size_t n);
    void Write(const Bytes& b) { Write(b.data(), b.size()); }
    // Sends the rest of the message with the end-of-message flag.
    void EndMessage();
    // Sends what is buffered so far (as complete packets only) and closes the socket.
    void Drop();

    // True once the client has sent an attention packet during the current response.
    bool AttentionRequested();
    void ClearAttention() { Attention = false; }

private:
    void SendPacket(const uint8_t* payload, size_t n, bool last);
    void ReadExact(uint8_t* p, size_t n);
    void PollForAttention();
    void PollForAttentionInTls();

    int Fd;
    size_t Size = 4096;
    std::chrono::milliseconds Delay{0};
    Bytes Out;
    uint8_t NextPacketId = 1;
    bool Attention = false;
    PacketType ResponseType = PacketType::TabularResult;
    ssl_st* Tls = nullptr;
    Bytes Peeked; // bytes read to look for an attention that turned out to start another request
};

} // namespace zandolin::tds
