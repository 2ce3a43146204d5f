/*
 * Reads and writes big-endian integers and variable-length quantities on C streams, one byte at a
 * time. Readers treat end of stream or a null stream as zero bytes; writers report failure through
 * their return value.
 */
#include "qvkcore/midi/Util.h"

#include "qvkcore/midi/ReadError.h"

namespace Qvk::Midi {

namespace {

uint8_t readByteOrZero(FILE* stream) {
    if (stream == nullptr) {
        return 0;
    }
    const int c = std::fgetc(stream);
    return c == EOF ? 0 : static_cast<uint8_t>(c);
}

} // namespace

uint16_t Util::Read16(FILE* stream) {
    const uint8_t high = readByteOrZero(stream);
    const uint8_t low = readByteOrZero(stream);
    // Example: bytes 0x01 and 0x2C give 0x012C (300).
    return static_cast<uint16_t>(high << 8 | low);
}

uint32_t Util::Read32(FILE* stream) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | readByteOrZero(stream);
    }
    return value;
}

uint32_t Util::ReadVLQ(FILE* stream, uint32_t& byteCount) {
    uint32_t value = 0;
    // Example: 0x81 0x00 gives (1 << 7) | 0 = 128 with byteCount 2.
    for (byteCount = 1; byteCount <= 4; ++byteCount) {
        const uint8_t byte = readByteOrZero(stream);
        value = value << 7 | (byte & 0x7Fu);
        if ((byte & 0x80u) == 0) {
            return value;
        }
    }
    // The loop leaves byteCount at 5 after four bytes that all had the continuation bit set; it is
    // reported as 4.
    byteCount = 4;
    throw ReadError::QuantityTooLong;
}

bool Util::Write16(FILE* stream, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return stream != nullptr && std::fwrite(bytes, 1, sizeof bytes, stream) == sizeof bytes;
}

bool Util::Write32(FILE* stream, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return stream != nullptr && std::fwrite(bytes, 1, sizeof bytes, stream) == sizeof bytes;
}

uint32_t Util::WriteVLQ(FILE* stream, uint32_t value) {
    // Groups of 7 bits, least significant first; written in reverse with the continuation bit on all but the
    // last byte.
    uint8_t groups[5];
    // Five groups of 7 bits cover all 32 bits.
    uint32_t count = 0;
    do {
        // Example: 200 gives the groups 0x48 and 0x01, which are written as 0x81 0x48.
        groups[count++] = static_cast<uint8_t>(value & 0x7Fu);
        value >>= 7;
    } while (value != 0);
    uint8_t bytes[5];
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(groups[count - 1 - i] | (i + 1 < count ? 0x80u : 0u));
    }
    // A short write returns 0 even though some bytes may already be in the stream.
    if (stream == nullptr || std::fwrite(bytes, 1, count, stream) != count) {
        return 0;
    }
    return count;
}

} // namespace Qvk::Midi
