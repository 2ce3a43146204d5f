#pragma once

// A synchronous HTTP/1.1 client: one Request per target address, one connection per send. Every failure
// is thrown: RequestError, ResponseError, or std::system_error in the Windows Sockets category.
#include "app/http/Response.h"
#include "app/http/Uri.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace http {

enum class InternetProtocol : uint8_t {
    V4 = 0,
    V6 = 1,
};

class Request {
public:
    // Splits the address ("http://..." or "https://..."). Throws RequestError "Invalid scheme".
    Request(std::string_view uri, InternetProtocol protocol);

    // Connects, writes one request, reads the reply and closes. `timeoutMilliseconds` bounds the whole
    // exchange after the address lookup (which the system resolver bounds); negative for no limit. https
    // replies carry verifiedTls. Blocks the calling thread; any thread may call it.
    Response send(std::string_view method, const std::vector<uint8_t>& body,
                  const std::vector<HeaderField>& headerFields, int64_t timeoutMilliseconds) const;
    Response send(std::string_view method, std::string_view body, const std::vector<HeaderField>& headerFields,
                  int64_t timeoutMilliseconds) const;

    // Trusted roots for https as a PEM file in place of the system's trust store (a private CA, tests).
    void setCertificateAuthorityFile(std::string path) { m_authorityFile = std::move(path); }

    const Uri& uri() const { return m_uri; }

private:
    InternetProtocol m_protocol;
    Uri m_uri;
    std::string m_authorityFile;
};

} // namespace http
