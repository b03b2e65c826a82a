/*
 * Loads a certificate and key into an OpenSSL server context, then runs each connection's server
 * handshake through two memory BIOs, so the handshake bytes travel as PRELOGIN messages on the
 * packet channel. Once SSL_accept completes, the session is rebound to a socket BIO on the
 * descriptor and later records bypass the packet channel. The destructor frees the context; a
 * session returned by Handshake is not freed here.
 */
#include "Tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <stdexcept>

namespace zandolin::tds {

namespace {

// Takes the oldest queued OpenSSL error, keeping "unknown reason" when the queue is empty, then
// clears the queue so a later failure does not report this one.
std::string OpenSslReason() {
    unsigned long code = ERR_get_error();
    char text[256] = "unknown reason";
    if (code)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

// Drains what OpenSSL has written to the outgoing memory BIO; an empty vector means there is
// nothing to send yet.
Bytes Pending(BIO* out) {
    Bytes bytes(size_t(BIO_ctrl_pending(out)));
    if (!bytes.empty())
        BIO_read(out, bytes.data(), int(bytes.size()));
    return bytes;
}

} // namespace

TlsServer::TlsServer(const TlsOptions& options) : Force(options.Force) {
    Context = SSL_CTX_new(TLS_server_method());
    // TDS 7.x servers speak TLS 1.2; later messages would arrive outside the PRELOGIN wrapping.
    SSL_CTX_set_max_proto_version(Context, TLS1_2_VERSION);
    SSL_CTX_set_options(Context, SSL_OP_NO_TICKET);
    if (SSL_CTX_use_certificate_chain_file(Context, options.CertFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(Context, options.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        std::string reason = OpenSslReason();
        SSL_CTX_free(Context);
        throw std::runtime_error("cannot load the TLS certificate " + options.CertFile + ": " + reason);
    }
}

TlsServer::~TlsServer() {
    SSL_CTX_free(Context);
}

ssl_st* TlsServer::Handshake(PacketChannel& channel, int fd) const {
    SSL* ssl = SSL_new(Context);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // SSL_set_bio hands both memory BIOs to the session, so SSL_free on the failure path releases
    // them too.
    SSL_set_bio(ssl, in, out);
    for (;;) {
        int done = SSL_accept(ssl);
        Bytes reply = Pending(out);
        // The output is sent before testing done, so the final handshake flight still goes out on
        // the pass where accept succeeds.
        if (!reply.empty())
            channel.SendMessage(PacketType::PreLogin, reply);
        if (done == 1)
            break;
        PacketType type;
        Bytes payload;
        if (SSL_get_error(ssl, done) != SSL_ERROR_WANT_READ || !channel.ReadMessage(type, payload) ||
            type != PacketType::PreLogin) {
            std::string reason = OpenSslReason();
            SSL_free(ssl);
            throw ProtocolError("TLS handshake failed: " + reason);
        }
        BIO_write(in, payload.data(), int(payload.size()));
    }
    // BIO_NOCLOSE leaves the descriptor open when the session is freed; rebinding releases the
    // memory BIOs.
    BIO* socket = BIO_new_socket(fd, BIO_NOCLOSE);
    SSL_set_bio(ssl, socket, socket);
    return ssl;
}

} // namespace zandolin::tds
