#pragma once

// TLS over a connected Socket through OpenSSL: the peer's chain is checked against the trusted roots and
// its certificate against the host name (or IP address) of the request before any request byte is sent.
#include "app/http/Socket.h"

#include <cstddef>
#include <memory>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace http::detail {

class TlsChannel {
public:
    // `authorityFile`: PEM file of the trusted roots; empty for the system's trust store.
    // Throws RequestError when the roots cannot be loaded.
    TlsChannel(const Socket& socket, const std::string& host, const std::string& authorityFile);
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Runs the handshake. A peer that fails verification throws ResponseError "Certificate not accepted: "
    // and the reason; another failure "TLS handshake failed: " and the reason.
    void handshake(const Deadline& deadline);
    void sendAll(const char* data, std::size_t size, const Deadline& deadline);
    // Up to `capacity` bytes once some are there; 0 when the peer closed the connection.
    std::size_t receive(char* buffer, std::size_t capacity, const Deadline& deadline);

    // Called by the socket BIO: what the last socket call of the TLS layer saw.
    struct IoState {
        int handle = -1;
        int error = 0;      // errno of a failed send or recv
        bool atEnd = false; // the peer closed its side
    };

private:
    enum class Operation { Handshake, Send, Receive };
    // Waits for what OpenSSL asks for, or throws the fault for `result` of an SSL call.
    void waitOrThrow(int result, Operation operation, const Deadline& deadline);

    struct Free {
        void operator()(ssl_ctx_st* context) const;
        void operator()(ssl_st* ssl) const;
    };

    const Socket& m_socket;
    IoState m_io;
    std::unique_ptr<ssl_ctx_st, Free> m_context;
    std::unique_ptr<ssl_st, Free> m_ssl; // freed first: it holds a reference on the context
};

} // namespace http::detail
