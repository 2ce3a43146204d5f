/*
 * Builds the wire bytes of one request, checking each caller-supplied part before producing any
 * output. encodeRequest joins path and query into the request target and validates it. It adds
 * Host, Content-Length and, when user information is present, a Basic Authorization field after
 * the caller's fields. encodeHeaderFields then validates and serializes every field, including the
 * added ones. Any rejected part throws RequestError, so no partial request is returned.
 */
#include "app/http/RequestEncoding.h"

#include "app/http/HttpError.h"

#include <cstring>

namespace http {

bool isTokenChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // The c != 0 test is needed because strchr also matches the terminating NUL, which would make
    // a zero byte a token character.
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

namespace {

bool isValueChar(unsigned char c) {
    // Accepts tab, space through '~' and bytes from 0x80; CR, LF, other controls and DEL (0x7F)
    // are refused, so a value cannot end its line early.
    return c == '\t' || (c >= ' ' && c <= '~') || c >= 0x80;
}

// Space, controls and DEL would end or split the request line (CR and LF would inject header lines).
bool isTargetChar(unsigned char c) {
    return c > ' ' && c != 0x7F;
}

} // namespace

std::string encodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters per started group of three bytes: 5 bytes give (7 / 3) * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes become four 6-bit indices: "Man" is 0x4D616E, giving 19, 22, 5, 46, which is
        // "TWFu".
        const uint32_t group =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint32_t(uint8_t(bytes[i + 2]));
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += kAlphabet[group >> 6 & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t left = bytes.size() - i;
    // One leftover byte gives two characters and "==": "M" gives indices 19 and 16, so "TQ==".
    if (left == 1) {
        const uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += "==";
    } else if (left == 2) {
        // Two leftover bytes give three characters and "=": "Ma" gives "TWE=".
        const uint32_t group = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += kAlphabet[group >> 6 & 63];
        text += '=';
    }
    return text;
}

std::string encodeHeaderFields(const std::vector<HeaderField>& fields) {
    std::string text;
    for (const HeaderField& field : fields) {
        // Checked on its own because the character loop below would accept an empty name.
        if (field.name.empty()) {
            throw RequestError("Invalid header field name");
        }
        for (const char c : field.name) {
            if (!isTokenChar(uint8_t(c))) {
                throw RequestError("Invalid header field name");
            }
        }
        for (const char c : field.value) {
            if (!isValueChar(uint8_t(c))) {
                throw RequestError("Invalid header field value");
            }
        }
        text += field.name;
        text += ": ";
        text += field.value;
        text += "\r\n";
    }
    return text;
}

std::string encodeRequest(const Uri& uri, std::string_view method, const std::vector<uint8_t>& body,
                          std::vector<HeaderField> fields) {
    const bool https = uri.scheme == "https";
    if (uri.scheme != "http" && !https) {
        throw RequestError("Only HTTP scheme is supported");
    }
    // Either part alone counts, so a user with an empty password still sends "user:".
    const bool hasUserInfo = !uri.user.empty() || !uri.password.empty();
    if (hasUserInfo && !https) {
        throw RequestError("User information is sent over https only");
    }

    std::string target = uri.path;
    if (!uri.query.empty()) {
        target += '?';
        target += uri.query;
    }
    for (const char c : target) {
        if (!isTargetChar(uint8_t(c))) {
            throw RequestError("Invalid request target");
        }
    }

    // Appended after the caller's fields, so they come last; fields is taken by value, so the
    // caller's vector is untouched. Content-Length is always sent, as "0" for an empty body.
    fields.push_back({"Host", uri.host});
    fields.push_back({"Content-Length", std::to_string(body.size())});
    if (hasUserInfo) {
        // User "a" and password "b" encode "a:b" to "YTpi", giving "Basic YTpi".
        fields.push_back({"Authorization", "Basic " + encodeBase64(uri.user + ":" + uri.password)});
    }

    std::string request;
    request.append(method);
    request += ' ';
    request += target;
    request += " HTTP/1.1\r\n";
    // The host and the credentials pass the same value check as the caller's fields.
    request += encodeHeaderFields(fields);
    request += "\r\n";
    // The body is appended as raw bytes and may contain any value, including CR, LF and zero.
    request.append(reinterpret_cast<const char*>(body.data()), body.size());
    return request;
}

} // namespace http
