#pragma once

// The bytes of one HTTP/1.1 request.
#include "app/http/Response.h"
#include "app/http/Uri.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// Standard base64 (RFC 4648) with "=" padding.
std::string encodeBase64(std::string_view bytes);

// "name: value\r\n" per field, in order. Throws RequestError "Invalid header field name" for an empty name
// or one outside the token characters, "Invalid header field value" for a control character in a value.
std::string encodeHeaderFields(const std::vector<HeaderField>& fields);

// Request line, the caller's fields, then Host, Content-Length and (https only) Authorization, a blank line
// and the body. Throws RequestError "Only HTTP scheme is supported" for a scheme other than http and https,
// "Invalid request target" for a space or control character in the path or query, and refuses user
// information on plain http, where it would travel in clear text.
std::string encodeRequest(const Uri& uri, std::string_view method, const std::vector<uint8_t>& body,
                          std::vector<HeaderField> fields);

// The token characters of RFC 7230 (letters, digits and !#$%&'*+-.^_`|~).
bool isTokenChar(unsigned char c);

} // namespace http
