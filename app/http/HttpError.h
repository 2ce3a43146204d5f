#pragma once

// The client's two error kinds of its own; socket failures are std::system_error in the category of
// ErrorCategory.h.
#include <stdexcept>

namespace http {

// The request itself cannot be made (bad address, header field or target).
class RequestError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The reply is malformed, unsupported, too large, incomplete or late, or its peer failed the TLS checks.
class ResponseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace http
