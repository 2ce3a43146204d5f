#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Orv {
class U8String;
}

namespace Qvk {

// The MD5 message digest of RFC 1321. Used for identifiers only, never for security.
class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();

    // Adds `size` bytes to the message.
    void update(const void* data, size_t size);
    // Pads the message and returns its digest; the object then starts a new message.
    Digest finish();

    static Digest Of(const void* data, size_t size);
    // The digest as 32 lowercase hexadecimal digits, first byte first.
    static Orv::U8String ToHex(const Digest& digest);

private:
    void reset();
    void transform(const uint8_t block[64]);

    uint32_t m_state[4] = {};
    uint64_t m_length = 0; // message bytes so far
    uint8_t m_buffer[64] = {};
};

} // namespace Qvk
