#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace http {

struct HeaderField {
    std::string name;
    std::string value;
};

struct HttpVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
};

struct Status {
    HttpVersion version;
    uint16_t code = 0;
    std::string reason;
};

// One reply. It is moved to its receiver, never copied (the body may be megabytes).
struct Response {
    Response() = default;
    Response(Response&&) noexcept = default;
    Response& operator=(Response&&) noexcept = default;
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;

    Status status;
    std::vector<HeaderField> headerFields; // in the order received, names in lower case
    std::vector<uint8_t> body;
    // True only when the reply came over TLS whose certificate chain and host name were verified.
    bool verifiedTls = false;
};

} // namespace http
