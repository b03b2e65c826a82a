/*
 * Frames TDS messages as packets on one socket, either plain or inside a TLS session. Each packet
 * has an 8-byte header: the type, a status byte whose bit 0 marks the end of a message, a
 * big-endian total length, and a packet id that counts from 1 within each message. ReadMessage
 * joins packets until the end of a message. Write buffers response bytes into packets of the
 * negotiated size, and EndMessage sends the last one. Between outgoing packets the channel checks,
 * without blocking, whether the client sent an attention packet, and it consumes only that packet.
 * Under TLS, a header that turns out not to be an attention is kept in Peeked, and ReadExact hands
 * those bytes out first.
 */
#include "Packets.h"

#include <algorithm>
#include <cerrno>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace zandolin::tds {

namespace {
constexpr size_t HeaderSize = 8;
constexpr uint8_t StatusEom = 0x01;
} // namespace

// StopTls frees the session the channel owns; with no session Tls is null, which SSL_free ignores.
PacketChannel::~PacketChannel() {
    StopTls();
}

void PacketChannel::StopTls() {
    SSL_free(Tls);
    Tls = nullptr;
}

void PacketChannel::SendMessage(PacketType type, const Bytes& payload) {
    PacketType response = ResponseType;
    ResponseType = type;
    Write(payload);
    EndMessage();
    ResponseType = response;
}

// Takes any bytes left in Peeked first, then blocks on the socket or TLS session until exactly n
// bytes have arrived. A read of zero, or any failing TLS read, counts as the peer closing; plain
// reads interrupted by a signal are retried.
void PacketChannel::ReadExact(uint8_t* p, size_t n) {
    size_t fromPeeked = std::min(n, Peeked.size());
    std::copy_n(Peeked.begin(), fromPeeked, p);
    Peeked.erase(Peeked.begin(), Peeked.begin() + long(fromPeeked));
    p += fromPeeked;
    n -= fromPeeked;
    while (n > 0) {
        // SSL_read takes an int count, so one call asks for at most 2^30 bytes and the loop
        // fetches the rest.
        ssize_t got = Tls ? SSL_read(Tls, p, int(std::min<size_t>(n, 1 << 30))) : recv(Fd, p, n, 0);
        if (Tls && got <= 0)
            throw ConnectionClosed();
        if (got == 0)
            throw ConnectionClosed();
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw ConnectionClosed();
        }
        p += got;
        n -= size_t(got);
    }
}

bool PacketChannel::ReadMessage(PacketType& type, Bytes& payload) {
    payload.clear();
    for (;;) {
        uint8_t header[HeaderSize];
        try {
            ReadExact(header, HeaderSize);
        } catch (const ConnectionClosed&) {
            // A close between messages is the normal end of a session and returns false; a close
            // inside a message is rethrown.
            if (payload.empty())
                return false;
            throw;
        }
        // The length includes the header, so a length of 4096 carries 4088 payload bytes; anything
        // below 8 cannot be a packet.
        size_t length = size_t(header[2]) << 8 | header[3];
        if (length < HeaderSize)
            throw ProtocolError("bad packet length");
        type = PacketType(header[0]);
        size_t at = payload.size();
        payload.resize(at + length - HeaderSize);
        ReadExact(payload.data() + at, length - HeaderSize);
        if (header[1] & StatusEom)
            return true;
    }
}

void PacketChannel::SetPacketSize(size_t size) {
    // Sizes asked for by the client are kept within 512 to 32767 bytes, so a request for 100 gives
    // 512.
    Size = std::clamp<size_t>(size, 512, 32767);
}

void PacketChannel::SendPacket(const uint8_t* payload, size_t n, bool last) {
    if (Delay.count() > 0)
        std::this_thread::sleep_for(Delay);
    // Header bytes 4, 5 and 7 stay zero; NextPacketId is a uint8_t, so it wraps after 255.
    size_t length = n + HeaderSize;
    uint8_t header[HeaderSize] = {uint8_t(ResponseType),
                                  uint8_t(last ? StatusEom : 0),
                                  uint8_t(length >> 8),
                                  uint8_t(length),
                                  0,
                                  0,
                                  NextPacketId++,
                                  0};
    // Under TLS the header and payload are joined so that they go out in one SSL_write.
    if (Tls) {
        Bytes packet(header, header + HeaderSize);
        packet.insert(packet.end(), payload, payload + n);
        if (SSL_write(Tls, packet.data(), int(packet.size())) <= 0)
            throw ConnectionClosed();
        if (!last)
            PollForAttention();
        return;
    }
    // Plain sockets send the header and payload together with sendmsg; after a partial send, the
    // loop moves past the bytes already sent and sends the rest. MSG_NOSIGNAL turns a closed peer
    // into an error instead of SIGPIPE.
    iovec parts[2] = {{header, HeaderSize}, {const_cast<uint8_t*>(payload), n}};
    size_t remaining = length;
    int first = 0;
    while (remaining > 0) {
        msghdr msg{};
        msg.msg_iov = parts + first;
        msg.msg_iovlen = size_t(2 - first);
        ssize_t sent = sendmsg(Fd, &msg, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            throw ConnectionClosed();
        }
        remaining -= size_t(sent);
        while (sent > 0 && first < 2) {
            size_t take = std::min(size_t(sent), parts[first].iov_len);
            parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + take;
            parts[first].iov_len -= take;
            sent -= ssize_t(take);
            if (parts[first].iov_len == 0)
                ++first;
        }
    }
    // Attention is looked for only between packets of a response; after the last packet, the next
    // request is read by ReadMessage as usual.
    if (!last)
        PollForAttention();
}

void PacketChannel::Write(const uint8_t* data, size_t n) {
    // With the default 4096-byte packets, room is 4088 payload bytes.
    const size_t room = Size - HeaderSize;
    while (n > 0) {
        // A full packet is held back until more follows: it may be the last one of the message.
        if (Out.size() == room) {
            SendPacket(Out.data(), Out.size(), false);
            Out.clear();
        }
        // Large values skip the buffer: whole packets go straight from the caller's bytes.
        if (Out.empty() && n > room) {
            // Example: with Out empty and 10000 bytes to write, two packets of 4088 go straight
            // out and the remaining 1824 bytes are buffered.
            SendPacket(data, room, false);
            data += room;
            n -= room;
            continue;
        }
        size_t take = std::min(n, room - Out.size());
        Out.insert(Out.end(), data, data + take);
        data += take;
        n -= take;
    }
}

void PacketChannel::EndMessage() {
    // An empty buffer still sends a header-only final packet, and that packet ends the message.
    SendPacket(Out.data(), Out.size(), true);
    Out.clear();
    // Packet ids restart at 1 for every message.
    NextPacketId = 1;
}

void PacketChannel::Drop() {
    // The rows written so far still reach the client; then the connection breaks mid-result.
    if (!Out.empty())
        SendPacket(Out.data(), Out.size(), false);
    Out.clear();
    shutdown(Fd, SHUT_RDWR);
    throw ConnectionClosed();
}

void PacketChannel::PollForAttention() {
    // Attention stays set until ClearAttention, so once one has been seen the socket is not read
    // again here.
    if (Attention)
        return;
    if (Tls)
        return PollForAttentionInTls();
    pollfd p{Fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
        return;
    uint8_t header[HeaderSize];
    // MSG_PEEK leaves the bytes in the socket, so a packet that is not an attention is later read
    // by ReadMessage as usual.
    ssize_t got = recv(Fd, header, HeaderSize, MSG_PEEK | MSG_DONTWAIT);
    if (got < ssize_t(HeaderSize))
        return;
    if (PacketType(header[0]) != PacketType::Attention)
        return;
    // Consumes the attention packet and discards any body it carries.
    ReadExact(header, HeaderSize);
    size_t length = size_t(header[2]) << 8 | header[3];
    Bytes rest(length > HeaderSize ? length - HeaderSize : 0);
    if (!rest.empty())
        ReadExact(rest.data(), rest.size());
    Attention = true;
}

// Decrypted bytes cannot be peeked at: the next packet's header is read, and kept when it starts
// another request.
void PacketChannel::PollForAttentionInTls() {
    pollfd p{Fd, POLLIN, 0};
    // SSL_pending covers records already decrypted inside the session, which poll on the socket
    // cannot see. A header already held in Peeked means the next request has been found, so no
    // further looking happens.
    if (!Peeked.empty() || (SSL_pending(Tls) == 0 && (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))))
        return;
    uint8_t header[HeaderSize];
    ReadExact(header, HeaderSize);
    if (PacketType(header[0]) != PacketType::Attention) {
        Peeked.assign(header, header + HeaderSize);
        return;
    }
    size_t length = size_t(header[2]) << 8 | header[3];
    Bytes rest(length > HeaderSize ? length - HeaderSize : 0);
    if (!rest.empty())
        ReadExact(rest.data(), rest.size());
    Attention = true;
}

bool PacketChannel::AttentionRequested() {
    if (!Attention)
        PollForAttention();
    return Attention;
}

} // namespace zandolin::tds
