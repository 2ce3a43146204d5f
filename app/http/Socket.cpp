/*
 * Wraps a non-blocking POSIX TCP socket, so each call that would block waits with poll until a
 * shared Deadline. Deadline::after turns a time-out into an absolute steady_clock point. select
 * waits for readiness up to that point and throws ResponseError "Request timed out" once it has
 * passed. connect, sendAll and receive call select around their system calls and retry on EINTR or
 * EAGAIN. System failures become std::system_error through throwErrno.
 */
#include "app/http/Socket.h"

#include "app/http/ErrorCategory.h"
#include "app/http/HttpError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http::detail {

namespace {

// Longer time-outs (over 30 years) are taken as none, which keeps the clock arithmetic in range.
constexpr int64_t kLongestTimeout = int64_t(1) << 40;

} // namespace

// A timeout of 5000 sets at to now plus 5 s; a negative timeout, or one above 2^40 ms, gives -1
// and no limit.
Deadline Deadline::after(int64_t timeoutMilliseconds) {
    Deadline deadline;
    deadline.timeout = timeoutMilliseconds > kLongestTimeout ? -1 : timeoutMilliseconds;
    if (deadline.timeout >= 0) {
        deadline.at = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline.timeout);
    }
    return deadline;
}

Socket::Socket(int family) {
    // SOCK_CLOEXEC keeps the descriptor from passing to programs started with exec.
    m_handle = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_handle < 0) {
        winsock::throwErrno(errno, "Failed to create socket");
    }
    const int flags = fcntl(m_handle, F_GETFL);
    // Non-blocking mode makes connect, send and recv return at once, so every wait goes through
    // poll and honors the deadline.
    if (flags < 0 || fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) < 0) {
        // errno is saved first, because close may overwrite it.
        const int error = errno;
        ::close(m_handle);
        m_handle = -1;
        winsock::throwErrno(error, "Failed to get socket flags");
    }
}

Socket::~Socket() {
    if (m_handle >= 0) {
        ::close(m_handle);
    }
}

void Socket::select(Wait wait, const Deadline& deadline) const {
    pollfd entry{m_handle, short(wait == Wait::Readable ? POLLIN : POLLOUT), 0};
    for (;;) {
        // A wait of -1 makes poll wait without limit when the deadline has none; in that case poll
        // never returns 0.
        int waitMilliseconds = -1;
        if (deadline.timeout >= 0) {
            // Rounded up, so that a wait never ends before the deadline.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline.at - std::chrono::steady_clock::now());
            // A deadline already past gives 0, so poll returns at once; a long remainder is capped
            // at INT_MAX because poll takes an int.
            waitMilliseconds = int(std::clamp<int64_t>(left.count(), 0, INT_MAX));
        }
        const int result = ::poll(&entry, 1, waitMilliseconds);
        // An interrupted poll is retried, and the wait is recomputed from the clock.
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            winsock::throwErrno(errno, "Failed to select socket");
        }
        if (result == 0) {
            // Checked against the steady clock, so an early return only leads to another wait.
            if (std::chrono::steady_clock::now() < deadline.at) {
                continue; // woke early
            }
            throw ResponseError("Request timed out");
        }
        // POLLNVAL means the descriptor is not open, and is reported as EBADF.
        if (entry.revents & POLLNVAL) {
            winsock::throwErrno(EBADF, "Failed to select socket");
        }
        return; // ready, or an error or hang-up that the next call reports
    }
}

void Socket::connect(const sockaddr* address, unsigned length, const Deadline& deadline) const {
    int result = 0;
    do {
        result = ::connect(m_handle, address, socklen_t(length));
    } while (result < 0 && errno == EINTR);
    // The connection was made at once, so there is nothing to wait for.
    if (result == 0) {
        return;
    }
    // EINPROGRESS is the normal result on a non-blocking socket; any other error fails right away.
    if (errno != EINPROGRESS) {
        winsock::throwErrno(errno, "Failed to connect");
    }
    select(Wait::Writable, deadline);
    int error = 0;
    socklen_t size = sizeof error;
    // Once the socket is writable the attempt has finished, and SO_ERROR holds its result: 0 on
    // success, or an error such as ECONNREFUSED.
    if (getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) < 0) {
        winsock::throwErrno(errno, "Failed to get socket option");
    }
    if (error != 0) {
        winsock::throwErrno(error, "Failed to connect");
    }
}

void Socket::sendAll(const char* data, std::size_t size, const Deadline& deadline) const {
    while (size > 0) {
        select(Wait::Writable, deadline);
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
        const ssize_t sent = ::send(m_handle, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            // EAGAIN after a writable poll simply leads to another wait.
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            winsock::throwErrno(errno, "Failed to send data");
        }
        // Partial sends advance the position: of 10000 bytes with 4096 sent, 5904 remain for the
        // next round.
        data += sent;
        size -= std::size_t(sent);
    }
}

std::size_t Socket::receive(char* buffer, std::size_t capacity, const Deadline& deadline) const {
    for (;;) {
        select(Wait::Readable, deadline);
        const ssize_t received = ::recv(m_handle, buffer, capacity, 0);
        // Zero means the peer closed the connection, which is returned for the caller to handle.
        if (received >= 0) {
            return std::size_t(received);
        }
        // EINTR or EAGAIN after a readable poll leads to another poll.
        if (errno != EINTR && errno != EAGAIN) {
            winsock::throwErrno(errno, "Failed to read data");
        }
    }
}

} // namespace http::detail
