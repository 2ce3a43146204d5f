#pragma once

#include <cstdint>

namespace Orv {

// The error record that readers and parsers fill instead of throwing. A caller passes a pointer to one
// (or null when it does not care); a failing operation stores a code and a message, and the caller tests
// success() or prints it. A plain value: copies hold their own message.
class SException {
public:
    SException() = default;
    // `message`: zero-terminated UTF-8, copied; null gives a record without message.
    SException(short code, const char* message);
    SException(const SException& other);
    ~SException();

    void operator=(const SException& other);

    unsigned short code() const { return m_code; }
    const char* message() const { return m_message; } // null when there is none
    bool success() const { return m_code == 0; }

    // Code 0, no message.
    void reset();
    // Logs the message as one Error line (default colour) when the code is not 0.
    void print() const;

private:
    void setMessage(const char* message);

    char* m_message = nullptr; // block of the shared heap, owned
    uint16_t m_code = 0;       // 0: success
};

} // namespace Orv
