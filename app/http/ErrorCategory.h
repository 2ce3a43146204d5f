#pragma once

// Socket errors keep the message texts and codes of the Windows Sockets API, which the program's messages
// and logs show; POSIX errno and getaddrinfo results are mapped onto those codes.
#include <system_error>

namespace http::detail::winsock {

class ErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int code) const override;
    std::error_condition default_error_condition(int code) const noexcept override;
    bool equivalent(int code, const std::error_condition& condition) const noexcept override;
    bool equivalent(const std::error_code& code, int value) const noexcept override;
};

const ErrorCategory& category() noexcept;

// The Windows Sockets code for an errno value; values without a counterpart pass through unchanged.
int codeFromErrno(int error) noexcept;
// The Windows Sockets code for a getaddrinfo result (EAI_SYSTEM reads errno).
int codeFromAddressInfo(int result, int error) noexcept;

// Throws std::system_error with the code in this category; what() is "<prefix>: <message>".
[[noreturn]] void throwError(int code, const std::string& prefix);
// Same, with the code mapped from errno.
[[noreturn]] void throwErrno(int error, const std::string& prefix);

} // namespace http::detail::winsock
