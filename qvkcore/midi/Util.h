#pragma once

#include <cstdint>
#include <cstdio>

namespace Qvk::Midi {

// Big-endian field helpers for Standard MIDI Files on a C stream. The readers below take a stream without a
// limit; the file reader itself uses ByteCursor, which checks every size against the bytes left.
class Util {
public:
    // 2 or 4 bytes, most significant first; bytes missing at the end of the stream (or a null stream) count as 0.
    static uint16_t Read16(FILE* stream);
    static uint32_t Read32(FILE* stream);
    // A variable-length quantity (7 bits per byte, most significant group first) of at most 4 bytes;
    // byteCount receives the bytes read. Throws ReadError::QuantityTooLong (const char*) for a longer one.
    // A byte missing at the end of the stream counts as 0.
    static uint32_t ReadVLQ(FILE* stream, uint32_t& byteCount);

    // Write most significant byte first; false when the stream did not take every byte.
    static bool Write16(FILE* stream, uint16_t value);
    static bool Write32(FILE* stream, uint32_t value);
    // Writes value as a variable-length quantity in as few bytes as it needs (0x00 for 0, five bytes from
    // 2^28 on, which SMF readers, this one included, reject) and returns the byte count, 0 on a write error.
    // Message::serialization never hands it a delta time of 2^28 or more: it splits such a gap first.
    static uint32_t WriteVLQ(FILE* stream, uint32_t value);

    // False: the helpers produce and consume file order whatever the host order is.
    static bool IsBigEndian() { return false; }
};

} // namespace Qvk::Midi
