#pragma once

#include <string>
#include <string_view>

namespace http {

// The parts of an absolute URI; every part may be empty except path, which splitUri fills ("/" by default).
struct Uri {
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;
    std::string port;
    std::string path;
    std::string query;
    std::string fragment;
};

// Splits "scheme://[user[:password]@]host[:port][/path][?query][#fragment]". Bracketed IPv6 literals get
// no special handling. Throws RequestError "Invalid scheme".
Uri splitUri(std::string_view text);

} // namespace http
