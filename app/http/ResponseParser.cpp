/*
 * Turns a peer's bytes into one Response. parseStatusLine and parseHeaderField read from a pointer
 * range and return the position after the line they consumed. ResponseReader collects bytes in
 * m_header until it sees the blank line, parses the header section once, and then sets m_phase to
 * one of three body modes: sized, open until close, or chunked. feedBody is a state machine that
 * keeps its place in m_phase, m_chunkLeft and m_chunkDataEndSeen, so input may be split at any
 * byte. Every malformed or over-cap input throws ResponseError through fail.
 */
#include "app/http/ResponseParser.h"

#include "app/http/HttpError.h"
#include "app/http/RequestEncoding.h"

#include <algorithm>
#include <cstring>

namespace http {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Horizontal tab, space, the visible characters and bytes of 128 and above (obs-text).
bool isFieldContent(char c) {
    const auto byte = uint8_t(c);
    return byte == '\t' || (byte >= ' ' && byte <= '~') || byte >= 0x80;
}

// The length test comes first, so a CR as the last byte counts as no line break and nothing past
// end is read.
bool isLineBreak(const char* at, const char* end) {
    return end - at >= 2 && at[0] == '\r' && at[1] == '\n';
}

// Returns -1 for a non-hex character, which the chunk size parser treats as an error.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Marked noreturn so callers need no return or else after calling it.
[[noreturn]] void fail(const char* text) {
    throw ResponseError(text);
}

} // namespace

std::pair<const char*, Status> parseStatusLine(const char* begin, const char* end) {
    const char* at = begin;
    Status status;
    // The prefix is matched exactly, with the case as written.
    if (end - at < 5 || std::memcmp(at, "HTTP/", 5) != 0) {
        fail("Invalid HTTP version");
    }
    at += 5;
    if (at == end || !isDigit(*at)) {
        fail("Invalid digit");
    }
    // Major and minor versions are one digit each: "HTTP/1.1" gives 1 and 1, while "HTTP/10.0"
    // fails on the missing '.'.
    status.version.major = uint16_t(*at++ - '0');
    if (at == end || *at != '.') {
        fail("Invalid HTTP version");
    }
    ++at;
    if (at == end || !isDigit(*at)) {
        fail("Invalid digit");
    }
    status.version.minor = uint16_t(*at++ - '0');

    if (at == end || *at != ' ') {
        fail("Invalid status line");
    }
    ++at;
    const char* const codeBegin = at;
    while (at != end && isDigit(*at)) {
        ++at;
    }
    // Exactly three digits: "20" and "2000" are both rejected.
    if (at - codeBegin != 3) {
        fail("Invalid status code");
    }
    // "404" gives 4 * 100 + 0 * 10 + 4 = 404.
    status.code = uint16_t((codeBegin[0] - '0') * 100 + (codeBegin[1] - '0') * 10 + (codeBegin[2] - '0'));
    // The space after the code is required even when the reason is empty, so "HTTP/1.1 200\r\n" is
    // rejected.
    if (at == end || *at != ' ') {
        fail("Invalid status line");
    }
    ++at;
    const char* const reasonBegin = at;
    // The reason may be empty; the scan stops at the first non-content byte, which must be the CR
    // of the line break.
    while (at != end && isFieldContent(*at)) {
        ++at;
    }
    status.reason.assign(reasonBegin, at);
    if (!isLineBreak(at, end)) {
        fail("Invalid status line");
    }
    return {at + 2, std::move(status)};
}

std::pair<const char*, HeaderField> parseHeaderField(const char* begin, const char* end) {
    const char* at = begin;
    HeaderField field;
    // The name runs until the first non-token byte, so whitespace before the colon ends up failing
    // the ':' check.
    while (at != end && isTokenChar(uint8_t(*at))) {
        ++at;
    }
    if (at == begin) {
        fail("Invalid token");
    }
    field.name.assign(begin, at);
    if (at == end || *at != ':') {
        fail("Invalid header");
    }
    ++at;
    while (at != end && (*at == ' ' || *at == '\t')) {
        ++at;
    }
    for (;;) {
        const char* const contentBegin = at;
        while (at != end && isFieldContent(*at)) {
            ++at;
        }
        field.value.append(contentBegin, at);
        // Trailing blanks are trimmed from each segment, so "X: a \r\n b\r\n" gives "a", then a
        // space, then "b": "a b".
        while (!field.value.empty() && (field.value.back() == ' ' || field.value.back() == '\t')) {
            field.value.pop_back();
        }
        // Obsolete line folding: a line break followed by a space or tab continues the value.
        if (isLineBreak(at, end) && end - at >= 3 && (at[2] == ' ' || at[2] == '\t')) {
            field.value += ' ';
            at += 3;
            continue;
        }
        break;
    }
    // A control byte inside a value stops the scan and lands here, because it is not a line break.
    if (!isLineBreak(at, end)) {
        fail("Invalid header");
    }
    return {at + 2, std::move(field)};
}

namespace detail {

bool ResponseReader::feed(const char* data, std::size_t size) {
    // Input arriving after completion is ignored.
    if (m_phase == Phase::Done) {
        return true;
    }
    if (m_phase != Phase::Header) {
        feedBody(data, size);
        return done();
    }

    // Never hold more than the largest header section allowed.
    const std::size_t take = std::min(size, kMaxHeaderSection - m_header.size());
    // The search restarts three bytes back, so a terminator split across feeds is still found:
    // "...\r\n\r" followed by "\n".
    const std::size_t searchFrom = m_header.size() >= 3 ? m_header.size() - 3 : 0;
    // Only take bytes are buffered; the rest of data is handled after parsing, at data + take.
    m_header.append(data, take);
    const std::size_t blankLine = m_header.find("\r\n\r\n", searchFrom);
    if (blankLine == std::string::npos) {
        // Because take caps the buffer, reaching the cap without a blank line means the section is
        // too large; below the cap, the reader waits for more bytes.
        if (m_header.size() >= kMaxHeaderSection) {
            fail("Header section too large");
        }
        return false;
    }

    // The section runs up to and including the line break that ends its last line.
    parseHeaderSection(m_header.data(), m_header.data() + blankLine + 2);
    // The bytes after the blank line are the start of the body; they are copied out before the
    // buffer is released.
    const std::string rest = m_header.substr(blankLine + 4);
    m_header = std::string();
    // Buffered body bytes go first and the unbuffered remainder second, which keeps the body bytes
    // in order.
    feedBody(rest.data(), rest.size());
    if (!done()) {
        feedBody(data + take, size - take);
    }
    return done();
}

void ResponseReader::parseHeaderSection(const char* begin, const char* end) {
    // The status line must start the section.
    auto [at, status] = parseStatusLine(begin, end);
    m_response.status = std::move(status);
    // Reset for each content-length field, so the last one wins: "5" and then "7" give 7.
    std::size_t length = 0;
    // A section with a status line needs at least one field: the first is parsed without looking.
    do {
        auto [next, field] = parseHeaderField(at, end);
        at = next;
        // Names are lower-cased in ASCII, so the comparisons below and callers match regardless of
        // the case the peer sent.
        for (char& c : field.name) {
            if (c >= 'A' && c <= 'Z') {
                c = char(c - 'A' + 'a');
            }
        }
        if (field.name == "transfer-encoding") {
            // The value is not lower-cased and must be exactly "chunked"; "Chunked" or "gzip,
            // chunked" throws.
            if (field.value != "chunked") {
                throw ResponseError("Unsupported transfer encoding: " + field.value);
            }
            m_chunked = true;
        } else if (field.name == "content-length") {
            // A value such as "99999999999" stops growing at kMaxBody + 1 and then fails the size
            // check after the loop.
            length = 0;
            for (const char c : field.value) {
                if (!isDigit(c)) {
                    fail("Invalid digit");
                }
                // Saturate just above the cap: no overflow, and too large either way.
                length = std::min(length * 10 + std::size_t(c - '0'), kMaxBody + 1);
            }
            m_lengthKnown = true;
        }
        m_response.headerFields.push_back(std::move(field));
    } while (at != end);

    // Chunked framing takes precedence when content-length is also present.
    if (m_chunked) {
        m_phase = Phase::ChunkSize;
        m_chunkLeft = 0;
    } else if (m_lengthKnown) {
        if (length > kMaxBody) {
            fail("Response body too large");
        }
        m_length = length;
        m_response.body.reserve(length);
        // A zero length completes the response at once, with no body bytes expected.
        m_phase = length == 0 ? Phase::Done : Phase::SizedBody;
    } else {
        // With neither framing, the body runs until the peer closes, and finishAtClose completes
        // it.
        m_phase = Phase::OpenBody;
    }
}

void ResponseReader::appendBody(const char* data, std::size_t size) {
    // Written as a subtraction so that body.size() + size cannot overflow; the body never exceeds
    // kMaxBody.
    if (size > kMaxBody - m_response.body.size()) {
        fail("Response body too large");
    }
    m_response.body.insert(m_response.body.end(), data, data + size);
}

void ResponseReader::feedBody(const char* data, std::size_t size) {
    const char* at = data;
    const char* const end = data + size;
    // Stops when the input is used up or the response is done; bytes left after Done are dropped.
    while (at != end && m_phase != Phase::Done) {
        switch (m_phase) {
        case Phase::SizedBody: {
            // Bytes beyond the announced length are not part of this response.
            const std::size_t count = std::min(std::size_t(end - at), m_length - m_response.body.size());
            appendBody(at, count);
            at += count;
            // A sized body completes only once exactly m_length bytes have arrived.
            if (m_response.body.size() == m_length) {
                m_phase = Phase::Done;
            }
            break;
        }
        case Phase::OpenBody:
            appendBody(at, std::size_t(end - at));
            at = end;
            break;
        case Phase::ChunkSize: {
            // The size is read one character at a time, with the partial value kept in
            // m_chunkLeft, so a size split across feeds still parses.
            const char c = *at++;
            // The size ends at CR; any other non-hex byte, such as ';', fails as an invalid hex
            // digit.
            if (c == '\r') {
                m_phase = Phase::ChunkSizeEnd;
                break;
            }
            const int digit = hexValue(c);
            if (digit < 0) {
                fail("Invalid hex digit");
            }
            const std::size_t room = kMaxBody - m_response.body.size();
            // Checked before multiplying, so the size neither overflows nor lets the body outgrow
            // the cap. With an empty body, "800000" is accepted, but for "800001", 0x80000 exceeds
            // (0x800000 - 1) / 16 = 0x7FFFF and the reader throws.
            if (std::size_t(digit) > room || m_chunkLeft > (room - std::size_t(digit)) / 16) {
                fail("Response body too large");
            }
            m_chunkLeft = m_chunkLeft * 16 + std::size_t(digit);
            break;
        }
        case Phase::ChunkSizeEnd:
            // A carriage return without its line feed belongs to the size text.
            if (*at++ != '\n') {
                fail("Invalid hex digit");
            }
            // A zero size ends the response; the trailer and the final line break are never read.
            if (m_chunkLeft == 0) {
                m_phase = Phase::Done; // trailer fields are not read
            } else {
                m_phase = Phase::ChunkData;
            }
            break;
        case Phase::ChunkData: {
            // Chunk data is copied in spans of up to the bytes left in the chunk.
            const std::size_t count = std::min(std::size_t(end - at), m_chunkLeft);
            appendBody(at, count);
            at += count;
            m_chunkLeft -= count;
            if (m_chunkLeft == 0) {
                m_phase = Phase::ChunkDataEnd;
                // The counter restarts so the CRLF after the data can be matched across feeds.
                m_chunkDataEndSeen = 0;
            }
            break;
        }
        case Phase::ChunkDataEnd:
            // Each byte is matched against "\r\n" at the count of bytes seen so far.
            if (*at++ != "\r\n"[m_chunkDataEndSeen]) {
                fail("Invalid chunk");
            }
            if (++m_chunkDataEndSeen == 2) {
                // m_chunkLeft is zero here, ready to accumulate the next size.
                m_phase = Phase::ChunkSize;
            }
            break;
        // Not reached in practice: feed sends header bytes elsewhere and the loop condition
        // excludes Done.
        case Phase::Header:
        case Phase::Done:
            return;
        }
    }
}

void ResponseReader::finishAtClose() {
    // Only a body without framing is completed by the close.
    if (m_phase == Phase::OpenBody) {
        m_phase = Phase::Done;
    }
    // Any other phase, including a header section still unfinished, means the reply was cut short.
    if (m_phase != Phase::Done) {
        fail("Incomplete response");
    }
}

} // namespace detail
} // namespace http
