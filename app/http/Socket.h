#pragma once

// The TCP socket of one request, non-blocking, every wait bounded by the request's deadline.
#include <chrono>
#include <cstddef>
#include <cstdint>

struct sockaddr;

namespace http::detail {

// The end of a request's time; a negative time-out means none.
struct Deadline {
    std::chrono::steady_clock::time_point at;
    int64_t timeout = -1; // milliseconds, as the caller gave it

    static Deadline after(int64_t timeoutMilliseconds);
};

enum class Wait { Readable, Writable };

class Socket {
public:
    // A non-blocking TCP socket of the address family. Throws std::system_error "Failed to create socket"
    // or "Failed to get socket flags".
    explicit Socket(int family);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int handle() const { return m_handle; }

    // Waits until the socket is ready or the deadline passes (ResponseError "Request timed out").
    // Throws std::system_error "Failed to select socket".
    void select(Wait wait, const Deadline& deadline) const;

    // Throws std::system_error "Failed to connect" or "Failed to get socket option".
    void connect(const sockaddr* address, unsigned length, const Deadline& deadline) const;
    // Sends every byte. Throws std::system_error "Failed to send data".
    void sendAll(const char* data, std::size_t size, const Deadline& deadline) const;
    // Receives up to `capacity` bytes once some are there; 0 when the peer closed the connection.
    // Throws std::system_error "Failed to read data".
    std::size_t receive(char* buffer, std::size_t capacity, const Deadline& deadline) const;

private:
    int m_handle = -1;
};

} // namespace http::detail
