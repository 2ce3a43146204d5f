#pragma once

// Reading a reply: the status line and header field parsers, and the reader that assembles a whole
// response from the bytes as they arrive. Every size the peer sends is checked against a cap, so a hostile
// server can make the reader neither allocate without bound nor read past its input.
#include "app/http/Response.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace http {

// Parses "HTTP/d.d ddd reason\r\n" from [begin, end). Returns the position after the line break and the
// status. Throws ResponseError "Invalid HTTP version", "Invalid digit", "Invalid status line" or
// "Invalid status code".
std::pair<const char*, Status> parseStatusLine(const char* begin, const char* end);

// Parses "name: value\r\n" (with obsolete line folding) from [begin, end). The name keeps its case.
// Throws ResponseError "Invalid token" or "Invalid header".
std::pair<const char*, HeaderField> parseHeaderField(const char* begin, const char* end);

namespace detail {

// Largest header section (status line, fields and the blank line) and body a reply may have.
inline constexpr std::size_t kMaxHeaderSection = 64 * 1024;
inline constexpr std::size_t kMaxBody = 8 * 1024 * 1024;

// Assembles one response from the bytes of a connection, fed in pieces of any size.
class ResponseReader {
public:
    // Takes the next received bytes. Returns true once the response is complete (bytes after its end are
    // ignored). Throws ResponseError on malformed, unsupported or oversized input.
    bool feed(const char* data, std::size_t size);
    // The peer closed the connection: a body that ends with the connection is complete now; a reply
    // cut short (no header section, body shorter than its length, no last chunk) throws
    // ResponseError "Incomplete response".
    void finishAtClose();

    bool done() const { return m_phase == Phase::Done; }
    // The assembled response; only once done().
    Response take() { return std::move(m_response); }

private:
    enum class Phase { Header, SizedBody, OpenBody, ChunkSize, ChunkSizeEnd, ChunkData, ChunkDataEnd, Done };

    void parseHeaderSection(const char* begin, const char* end);
    void feedBody(const char* data, std::size_t size);
    void appendBody(const char* data, std::size_t size);

    Phase m_phase = Phase::Header;
    std::string m_header; // header phase only: the bytes so far
    bool m_chunked = false;
    bool m_lengthKnown = false;
    std::size_t m_length = 0;    // announced content length
    std::size_t m_chunkLeft = 0; // bytes left of the current chunk, or its size while being read
    int m_chunkDataEndSeen = 0;  // bytes of the "\r\n" after chunk data seen so far
    Response m_response;
};

} // namespace detail
} // namespace http
