#include "app/http/Uri.h"

#include "app/http/HttpError.h"

namespace http {

namespace {

bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isSchemeChar(char c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

Uri splitUri(std::string_view text) {
    if (text.empty() || !isAlpha(text.front())) {
        throw RequestError("Invalid scheme");
    }
    std::size_t schemeEnd = 1;
    while (schemeEnd < text.size() && isSchemeChar(text[schemeEnd])) {
        ++schemeEnd;
    }
    // substr returns fewer characters near the end, so "http:/" or "http" fails this test.
    if (text.substr(schemeEnd, 3) != "://") {
        throw RequestError("Invalid scheme");
    }

    Uri uri;
    uri.scheme = text.substr(0, schemeEnd);
    std::string_view rest = text.substr(schemeEnd + 3);

    // The fragment is cut first, so a '?' or '/' inside it stays in the fragment.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        uri.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        uri.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        uri.path = rest.substr(slash);
        rest = rest.substr(0, slash);
    } else {
        uri.path = "/";
    }

    std::string_view hostPart = rest;
    if (const std::size_t at = rest.find('@'); at != std::string_view::npos) {
        const std::string_view userInfo = rest.substr(0, at);
        hostPart = rest.substr(at + 1);
        if (const std::size_t colon = userInfo.find(':'); colon != std::string_view::npos) {
            uri.user = userInfo.substr(0, colon);
            uri.password = userInfo.substr(colon + 1);
        } else {
            uri.user = userInfo;
        }
    }
    // The port is whatever follows the first colon, unchecked, and may be empty ("h:" gives host
    // h, port "").
    if (const std::size_t colon = hostPart.find(':'); colon != std::string_view::npos) {
        uri.port = hostPart.substr(colon + 1);
        uri.host = hostPart.substr(0, colon);
    } else {
        uri.host = hostPart;
    }
    return uri;
}

} // namespace http
