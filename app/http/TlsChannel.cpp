/*
 * Runs TLS for one request over an already connected Socket, with OpenSSL reading and writing the
 * socket through a custom BIO. That BIO records errno and end of stream in m_io. The constructor
 * builds the context: TLS 1.2 at least, peer verification against the chosen roots, and the host
 * or IP check. handshake, sendAll and receive repeat their SSL call until it succeeds. Otherwise
 * waitOrThrow either waits on the socket until the request's deadline or throws. Certificate
 * checks happen in handshake, so it comes before sendAll.
 */
#include "app/http/TlsChannel.h"

#include "app/http/ErrorCategory.h"
#include "app/http/HttpError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace http::detail {

namespace {

using IoState = TlsChannel::IoState;

// OpenSSL's own socket BIO writes without MSG_NOSIGNAL, so a peer that closes early would raise SIGPIPE
// and end the program; this one sends and receives with the flags the plain socket uses.
int bioWrite(BIO* bio, const char* data, int size) {
    // The data pointer is the owning TlsChannel's m_io, set in the constructor.
    auto* io = static_cast<IoState*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const ssize_t sent = ::send(io->handle, data, std::size_t(size), MSG_NOSIGNAL);
    if (sent >= 0) {
        return int(sent);
    }
    // The retry flag makes SSL_get_error report SSL_ERROR_WANT_WRITE, which waitOrThrow turns into
    // a select on the socket; other errno values are kept for waitOrThrow to throw as a system
    // error.
    if (errno == EAGAIN || errno == EINTR) {
        BIO_set_retry_write(bio);
    } else {
        io->error = errno;
    }
    return -1;
}

int bioRead(BIO* bio, char* buffer, int size) {
    auto* io = static_cast<IoState*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const ssize_t received = ::recv(io->handle, buffer, std::size_t(size), 0);
    if (received > 0) {
        return int(received);
    }
    // recv returning 0 means the peer closed its side; atEnd feeds BIO_CTRL_EOF and the
    // "connection closed" fallback text.
    if (received == 0) {
        io->atEnd = true;
        return 0;
    }
    if (errno == EAGAIN || errno == EINTR) {
        BIO_set_retry_read(bio);
    } else {
        io->error = errno;
    }
    return -1;
}

long bioControl(BIO* bio, int command, long, void*) {
    switch (command) {
    // Writes go straight to the socket with nothing buffered, so a flush always succeeds.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return static_cast<IoState*>(BIO_get_data(bio))->atEnd ? 1 : 0;
    default:
        return 0;
    }
}

BIO_METHOD* socketMethod() {
    // Built once, on first use, and never freed; it is null if BIO_meth_new fails, which the
    // constructor checks before using it.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "qvk socket");
        if (made != nullptr) {
            BIO_meth_set_write(made, bioWrite);
            BIO_meth_set_read(made, bioRead);
            BIO_meth_set_ctrl(made, bioControl);
        }
        return made;
    }();
    return method;
}

// The reason of the newest OpenSSL error, or `fallback`.
std::string lastReason(const char* fallback) {
    // Only peeks, so the queue stays intact; every caller clears the queue before its SSL call, so
    // the newest entry belongs to that call.
    const unsigned long code = ERR_peek_last_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    return reason != nullptr ? reason : fallback;
}

bool isIpAddress(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms inet_pton may write.
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

[[noreturn]] void failSetup(const char* what) {
    throw ResponseError(std::string("TLS handshake failed: ") + what);
}

} // namespace

TlsChannel::TlsChannel(const Socket& socket, const std::string& host, const std::string& authorityFile)
    : m_socket(socket) {
    m_io.handle = socket.handle();
    // Clears errors left by earlier OpenSSL users so a later lastReason cannot report them.
    ERR_clear_error();
    m_context.reset(SSL_CTX_new(TLS_client_method()));
    if (m_context == nullptr) {
        failSetup("cannot create a TLS context");
    }
    SSL_CTX_set_min_proto_version(m_context.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(m_context.get(), SSL_VERIFY_PEER, nullptr);
    // Many servers close without close_notify; body framing still catches a cut reply.
    SSL_CTX_set_options(m_context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
    // With no file, the system's default roots are used. A file that cannot be loaded throws
    // RequestError, naming the file, rather than a handshake ResponseError.
    if (authorityFile.empty()) {
        if (SSL_CTX_set_default_verify_paths(m_context.get()) != 1) {
            failSetup("cannot load the system's trusted certificates");
        }
    } else if (SSL_CTX_load_verify_locations(m_context.get(), authorityFile.c_str(), nullptr) != 1) {
        throw RequestError("Cannot load trusted certificates from " + authorityFile);
    }

    m_ssl.reset(SSL_new(m_context.get()));
    BIO_METHOD* const method = socketMethod();
    BIO* const bio = method != nullptr ? BIO_new(method) : nullptr;
    // When the session failed but the BIO was made, the BIO is freed here; m_ssl frees itself
    // through its deleter.
    if (m_ssl == nullptr || bio == nullptr) {
        BIO_free(bio);
        failSetup("cannot create a TLS session");
    }
    // The same BIO serves for reading and writing, and from here on the SSL session owns it.
    BIO_set_data(bio, &m_io);
    BIO_set_init(bio, 1);
    SSL_set_bio(m_ssl.get(), bio, bio);

    X509_VERIFY_PARAM* const parameters = SSL_get0_param(m_ssl.get());
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // IP literals are matched against the certificate's IP entries and sent no SNI; names get SNI
    // and a host-name check.
    const bool named = isIpAddress(host) ? X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1
                                         : SSL_set_tlsext_host_name(m_ssl.get(), host.c_str()) == 1 &&
                                               SSL_set1_host(m_ssl.get(), host.c_str()) == 1;
    // An empty host is refused even when the calls above accepted it.
    if (host.empty() || !named) {
        failSetup("the host name cannot be checked");
    }
}

TlsChannel::~TlsChannel() = default;

void TlsChannel::Free::operator()(ssl_ctx_st* context) const {
    SSL_CTX_free(context);
}

void TlsChannel::Free::operator()(ssl_st* ssl) const {
    SSL_free(ssl);
}

void TlsChannel::waitOrThrow(int result, Operation operation, const Deadline& deadline) {
    // For WANT_READ or WANT_WRITE it returns after the socket is ready, and the caller repeats its
    // SSL call; select throws once the deadline passes.
    switch (SSL_get_error(m_ssl.get(), result)) {
    case SSL_ERROR_WANT_READ:
        m_socket.select(Wait::Readable, deadline);
        return;
    case SSL_ERROR_WANT_WRITE:
        m_socket.select(Wait::Writable, deadline);
        return;
    default:
        break;
    }
    // A failed certificate check is reported before the socket or OpenSSL error, so its reason
    // wins.
    if (operation == Operation::Handshake) {
        const long verdict = SSL_get_verify_result(m_ssl.get());
        if (verdict != X509_V_OK) {
            throw ResponseError(std::string("Certificate not accepted: ") + X509_verify_cert_error_string(verdict));
        }
    }
    if (m_io.error != 0) {
        // Only Send uses the send text; a socket error during the handshake is reported as a read
        // failure.
        winsock::throwErrno(m_io.error, operation == Operation::Send ? "Failed to send data" : "Failed to read data");
    }
    const char* const prefix = operation == Operation::Handshake ? "TLS handshake failed: " : "TLS error: ";
    throw ResponseError(prefix + lastReason(m_io.atEnd ? "connection closed" : "unknown error"));
}

void TlsChannel::handshake(const Deadline& deadline) {
    // SSL_connect is repeated until it returns 1; each non-1 result either waits or throws.
    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(m_ssl.get());
        if (result == 1) {
            break;
        }
        waitOrThrow(result, Operation::Handshake, deadline);
    }
    // SSL_VERIFY_PEER already failed the handshake otherwise; stay strict should that ever change.
    X509* const peer = SSL_get1_peer_certificate(m_ssl.get());
    // A missing peer certificate counts as not verified.
    const bool verified = peer != nullptr && SSL_get_verify_result(m_ssl.get()) == X509_V_OK;
    X509_free(peer);
    if (!verified) {
        throw ResponseError("Certificate not accepted: no verified certificate");
    }
}

void TlsChannel::sendAll(const char* data, std::size_t size, const Deadline& deadline) {
    // On a retry OpenSSL expects the same buffer and length again, and the loop passes exactly
    // those; a size of 0 sends nothing.
    while (size > 0) {
        ERR_clear_error();
        std::size_t sent = 0;
        const int result = SSL_write_ex(m_ssl.get(), data, size, &sent);
        if (result == 1) {
            data += sent;
            size -= sent;
            continue;
        }
        waitOrThrow(result, Operation::Send, deadline);
    }
}

std::size_t TlsChannel::receive(char* buffer, std::size_t capacity, const Deadline& deadline) {
    for (;;) {
        ERR_clear_error();
        std::size_t received = 0;
        const int result = SSL_read_ex(m_ssl.get(), buffer, capacity, &received);
        if (result == 1) {
            return received;
        }
        // With SSL_OP_IGNORE_UNEXPECTED_EOF, a close without close_notify also ends up here, as a
        // clean 0.
        if (SSL_get_error(m_ssl.get(), result) == SSL_ERROR_ZERO_RETURN) {
            return 0;
        }
        waitOrThrow(result, Operation::Receive, deadline);
    }
}

} // namespace http::detail
