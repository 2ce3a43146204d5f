/*
 * Sends one HTTP/1.1 request over a new connection and reads the whole reply. send checks the
 * scheme and protocol, encodes the request bytes, and resolves the host with getaddrinfo. It then
 * connects a Socket, wraps it in a TlsChannel for https, writes the bytes and feeds each received
 * block to a ResponseReader until the reply is complete or the peer closes. A single Deadline,
 * computed at the start of send, is passed to every network step.
 */
#include "app/http/Request.h"

#include "app/http/ErrorCategory.h"
#include "app/http/HttpError.h"
#include "app/http/RequestEncoding.h"
#include "app/http/ResponseParser.h"
#include "app/http/Socket.h"
#include "app/http/TlsChannel.h"

#include <cerrno>
#include <memory>
#include <netdb.h>
#include <optional>
#include <sys/socket.h>

namespace http {

namespace {

// Lets unique_ptr free the getaddrinfo list with freeaddrinfo on every exit from send, including
// throws from connect, TLS or the reader.
struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// Receives are made in blocks of this size.
constexpr std::size_t kReceiveBlock = 4096;

} // namespace

// The constructor does no network work; splitUri's checks are its only failure point.
Request::Request(std::string_view uri, InternetProtocol protocol) : m_protocol(protocol), m_uri(splitUri(uri)) {}

Response Request::send(std::string_view method, std::string_view body, const std::vector<HeaderField>& headerFields,
                       int64_t timeoutMilliseconds) const {
    // Copies the text into bytes and delegates, so both overloads share one path.
    return send(method, std::vector<uint8_t>(body.begin(), body.end()), headerFields, timeoutMilliseconds);
}

Response Request::send(std::string_view method, const std::vector<uint8_t>& body,
                       const std::vector<HeaderField>& headerFields, int64_t timeoutMilliseconds) const {
    // The clock starts here, before encoding and the address lookup, so their time counts against
    // the same budget.
    const detail::Deadline deadline = detail::Deadline::after(timeoutMilliseconds);
    const bool https = m_uri.scheme == "https";
    if (m_uri.scheme != "http" && !https) {
        throw RequestError("Only HTTP scheme is supported");
    }
    if (m_protocol != InternetProtocol::V4 && m_protocol != InternetProtocol::V6) {
        throw RequestError("Unsupported protocol");
    }
    // Passed as the lookup hint, so getaddrinfo returns only addresses of the chosen family.
    const int family = m_protocol == InternetProtocol::V4 ? AF_INET : AF_INET6;

    // Built before the lookup, so that a request that cannot be made never reaches the network.
    const std::string bytes = encodeRequest(m_uri, method, body, headerFields);

    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = !m_uri.port.empty() ? m_uri.port : https ? "443" : "80";
    const int lookup = getaddrinfo(m_uri.host.c_str(), port.c_str(), &hints, &found);
    if (lookup != 0) {
        // errno is read right after the call, because codeFromAddressInfo needs it for EAI_SYSTEM.
        const int code = detail::winsock::codeFromAddressInfo(lookup, errno);
        detail::winsock::throwError(code, "Failed to get address info of " + m_uri.host);
    }
    const AddressList addresses(found);

    // Only the first address returned is used.
    const detail::Socket socket(addresses->ai_family);
    socket.connect(addresses->ai_addr, addresses->ai_addrlen, deadline);

    // Declared after socket, so it is destroyed before the socket it was built on.
    std::optional<detail::TlsChannel> tls;
    if (https) {
        tls.emplace(socket, m_uri.host, m_authorityFile);
        tls->handshake(deadline);
        tls->sendAll(bytes.data(), bytes.size(), deadline);
    } else {
        socket.sendAll(bytes.data(), bytes.size(), deadline);
    }

    detail::ResponseReader reader;
    char block[kReceiveBlock];
    for (;;) {
        const std::size_t received =
            tls ? tls->receive(block, sizeof block, deadline) : socket.receive(block, sizeof block, deadline);
        // A receive of zero bytes means the peer closed the connection.
        if (received == 0) {
            reader.finishAtClose();
            break;
        }
        // Once the reader reports completion, any bytes not yet received are left unread and the
        // connection closes.
        if (reader.feed(block, received)) {
            break;
        }
    }
    Response response = reader.take();
    // Set from the scheme; on https, reaching this line means handshake and every TLS receive
    // returned without throwing.
    response.verifiedTls = https;
    return response;
}

} // namespace http
