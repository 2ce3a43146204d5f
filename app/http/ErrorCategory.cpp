/*
 * Provides a std::error_category for Windows Sockets error numbers on a POSIX platform, describing
 * each code from a sorted message table. errno values and getaddrinfo results are translated into
 * those numbers and then thrown as std::system_error. category() returns one shared instance, so
 * error codes built by throwError compare equal by category. An errno with no mapping passes
 * through unchanged; an unknown getaddrinfo result becomes a fixed code.
 */
#include "app/http/ErrorCategory.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <netdb.h>
#include <string>

namespace http::detail::winsock {

namespace {

struct Entry {
    int code;
    const char* text;
};

// Sorted by code, for the binary search below.
constexpr Entry kMessages[] = {
    {6, "Specified event object handle is invalid"},
    {8, "Insufficient memory available"},
    {87, "One or more parameters are invalid"},
    {995, "Overlapped operation aborted"},
    {996, "Overlapped I/O event object not in signaled state"},
    {997, "Overlapped operations will complete later"},
    {10004, "Interrupted function call"},
    {10009, "File handle is not valid"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Resource temporarily unavailable"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Cannot assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Cannot send after socket shutdown"},
    {10059, "Too many references"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Cannot translate name"},
    {10063, "Name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "User quota exceeded"},
    {10069, "Disk quota exceeded"},
    {10070, "Stale file handle reference"},
    {10071, "Item is remote"},
    {10091, "Network subsystem is unavailable"},
    {10092, "Winsock.dll version out of range"},
    {10093, "Successful WSAStartup not yet performed"},
    {10101, "Graceful shutdown in progress"},
    {10102, "No more results"},
    {10103, "Call has been canceled"},
    {10104, "Procedure call table is invalid"},
    {10105, "Service provider is invalid"},
    {10106, "Service provider failed to initialize"},
    {10107, "System call failure"},
    {10108, "Service not found"},
    {10109, "Class type not found"},
    {10110, "No more results"},
    {10111, "Call was canceled"},
    {10112, "Database query was refused"},
    {11001, "Host not found"},
    {11002, "Nonauthoritative host not found"},
    {11003, "This is a nonrecoverable error"},
    {11004, "Valid name, no data record of requested type"},
    {11005, "QoS receivers"},
    {11006, "QoS senders"},
    {11007, "No QoS senders"},
    {11008, "QoS no receivers"},
    {11009, "QoS request confirmed"},
    {11010, "QoS admission error"},
    {11011, "QoS policy failure"},
    {11012, "QoS bad style"},
    {11013, "QoS bad object"},
    {11014, "QoS traffic control error"},
    {11015, "QoS generic error"},
    {11016, "QoS service type error"},
    {11017, "QoS flowspec error"},
    {11018, "Invalid QoS provider buffer"},
    {11019, "Invalid QoS filter style"},
    {11020, "Invalid QoS filter type"},
    {11021, "Incorrect QoS filter count"},
    {11022, "Invalid QoS object length"},
    {11023, "Incorrect QoS flow count"},
    {11024, "Unrecognized QoS object"},
    {11025, "Invalid QoS policy object"},
    {11026, "Invalid QoS flow descriptor"},
    {11027, "Invalid QoS provider-specific flowspec"},
    {11028, "Invalid QoS provider-specific filterspec"},
    {11029, "Invalid QoS shape discard mode object"},
    {11030, "Invalid QoS shaping rate object"},
    {11031, "Reserved policy QoS element type"},
};

// Evaluated at compile time: codes must strictly increase, so lower_bound finds every listed code
// and no code appears twice. An entry added out of order fails the build.
constexpr bool sortedByCode() {
    for (std::size_t i = 1; i < std::size(kMessages); ++i) {
        if (kMessages[i - 1].code >= kMessages[i].code) {
            return false;
        }
    }
    return true;
}
static_assert(sortedByCode());

// Several errno values may share one code; EACCES and EPERM both map to 10013. The lookup is a
// linear scan that takes the first matching entry.
struct Mapping {
    int from;
    int to;
};

// errno values and their Windows Sockets counterparts.
constexpr Mapping kErrnoCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},           {EACCES, 10013},
    {EPERM, 10013},        {EFAULT, 10014},          {EINVAL, 10022},
    {EMFILE, 10024},       {ENFILE, 10024},          {EAGAIN, 10035},
    {EINPROGRESS, 10036},  {EALREADY, 10037},        {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},   {ENOBUFS, 10055},         {EISCONN, 10056},
    {ENOTCONN, 10057},     {ESHUTDOWN, 10058},       {EPIPE, 10058},
    {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},
    {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},       {EUSERS, 10068},
    {EDQUOT, 10069},       {ESTALE, 10070},          {EREMOTE, 10071},
    {ENOMEM, 8},
};

} // namespace

const char* ErrorCategory::name() const noexcept {
    return "Windows Sockets API";
}

// Binary search over kMessages. A code missing from it, such as 42, gives "Unknown error (42)".
std::string ErrorCategory::message(int code) const {
    const auto found = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                                        [](const Entry& entry, int value) { return entry.code < value; });
    if (found != std::end(kMessages) && found->code == code) {
        return found->text;
    }
    return "Unknown error (" + std::to_string(code) + ")";
}

// The condition stays in this category, so a code matches only a condition of this category with
// the same value.
std::error_condition ErrorCategory::default_error_condition(int code) const noexcept {
    return std::error_condition(code, *this);
}

bool ErrorCategory::equivalent(int code, const std::error_condition& condition) const noexcept {
    return default_error_condition(code) == condition;
}

// Categories compare by address, so this relies on the single instance returned by category().
bool ErrorCategory::equivalent(const std::error_code& code, int value) const noexcept {
    return code.category() == *this && code.value() == value;
}

// A function-local static: initialised once, thread-safely, and at the same address on every call.
const ErrorCategory& category() noexcept {
    static const ErrorCategory instance;
    return instance;
}

// Linear scan of kErrnoCodes. An errno with no entry is returned unchanged and is then read as a
// code of this category.
int codeFromErrno(int error) noexcept {
    for (const Mapping& mapping : kErrnoCodes) {
        if (mapping.from == error) {
            return mapping.to;
        }
    }
    return error;
}

// result is a getaddrinfo return value; error is the errno, read only for EAI_SYSTEM. Any result
// not listed becomes 11003.
int codeFromAddressInfo(int result, int error) noexcept {
    switch (result) {
    case EAI_NONAME:
        return 11001; // WSAHOST_NOT_FOUND
    case EAI_AGAIN:
        return 11002; // WSATRY_AGAIN
    case EAI_FAIL:
        return 11003; // WSANO_RECOVERY
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return 11004; // WSANO_DATA
    case EAI_MEMORY:
        return 8; // WSA_NOT_ENOUGH_MEMORY
    case EAI_FAMILY:
        return 10047; // WSAEAFNOSUPPORT
    case EAI_SOCKTYPE:
        return 10044; // WSAESOCKTNOSUPPORT
    case EAI_SERVICE:
        return 10109; // WSATYPE_NOT_FOUND
    case EAI_BADFLAGS:
        return 10022; // WSAEINVAL
    case EAI_SYSTEM:
        return codeFromErrno(error);
    default:
        return 11003;
    }
}

// The thrown error's what() carries the prefix along with this category's message for the code.
void throwError(int code, const std::string& prefix) {
    throw std::system_error(code, category(), prefix);
}

// Translates the errno first, so callers can pass errno as is.
void throwErrno(int error, const std::string& prefix) {
    throwError(codeFromErrno(error), prefix);
}

} // namespace http::detail::winsock
