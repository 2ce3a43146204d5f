/*
 * Computes MD5 digests incrementally. update fills a 64-byte buffer and passes each full block to
 * transform, which mixes it into the four state words. finish feeds the padding and the bit length
 * through update, so the last blocks go through the same path, then reads out the state and
 * resets. m_length gives both the buffer fill (m_length % 64) and the length field, so nothing may
 * change it except update and reset.
 */
#include "app/services/Md5.h"

#include "orvcore/string/U8String.h"

#include <cstring>

namespace Qvk {

namespace {

// Per-round shift amounts and the sine-derived constants T[i] = floor(2^32 * abs(sin(i + 1))) of RFC 1321.
constexpr uint32_t Shift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                                14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                                4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr uint32_t Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// `bits` comes from Shift, always 4 to 23, so neither shift reaches 32.
uint32_t rotateLeft(uint32_t value, uint32_t bits) {
    return (value << bits) | (value >> (32 - bits));
}

} // namespace

Md5::Md5() {
    reset();
}

void Md5::reset() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_length = 0;
}

void Md5::transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Words are read low byte first: bytes 01 02 03 04 give 0x04030201.
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = m_state[0];
    uint32_t b = m_state[1];
    uint32_t c = m_state[2];
    uint32_t d = m_state[3];
    // 64 steps in four rounds of 16, each with its own function and word order; in round two, step
    // 17 reads word (5*17+1)%16 = 6.
    for (int i = 0; i < 64; ++i) {
        uint32_t f = 0;
        int word = 0;
        if (i < 16) {
            f = (b & c) | (~b & d);
            word = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            word = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
        }
        // The four words rotate: the new value becomes b and the others move one place along.
        const uint32_t next = b + rotateLeft(a + f + Sine[i] + x[word], Shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the state, wrapping mod 2^32, rather than replacing it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void Md5::update(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Taken before m_length grows: the bytes already waiting in m_buffer.
    size_t used = static_cast<size_t>(m_length % 64);
    m_length += size;
    if (used != 0) {
        // With 60 bytes waiting and 10 coming, 4 complete the block, it is transformed, and the
        // other 6 go on to the code below.
        const size_t take = size < 64 - used ? size : 64 - used;
        std::memcpy(m_buffer + used, bytes, take);
        bytes += take;
        size -= take;
        used += take;
        // The block is still not full, so all the input went into the buffer.
        if (used < 64) {
            return;
        }
        transform(m_buffer);
    }
    // Full blocks are transformed straight from the caller's data without copying.
    for (; size >= 64; size -= 64, bytes += 64) {
        transform(bytes);
    }
    // The buffer is empty here: either nothing was waiting or the waiting block has just been
    // transformed.
    if (size != 0) {
        std::memcpy(m_buffer, bytes, size);
    }
}

Md5::Digest Md5::finish() {
    // A one bit, zeros up to 56 bytes modulo 64, then the message length in bits, low byte first.
    const uint64_t bits = m_length * 8;
    static const uint8_t padding[64] = {0x80};
    const size_t used = static_cast<size_t>(m_length % 64);
    // With 10 bytes used, 46 padding bytes reach 56; with 60 used, 60 bytes reach 56 of the next
    // block; with 56 used, all 64 bytes are needed, which is the size of `padding`.
    update(padding, used < 56 ? 56 - used : 120 - used);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        length[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    // The 8 length bytes complete a block, so everything has been transformed and the buffer is
    // empty.
    update(length, 8);

    Digest digest{};
    for (int i = 0; i < 16; ++i) {
        // Byte i is byte i % 4 of state word i / 4, low byte first.
        digest[static_cast<size_t>(i)] = static_cast<uint8_t>(m_state[i / 4] >> (8 * (i % 4)));
    }
    // The object starts a new message; the finished state is kept only in the returned digest.
    reset();
    return digest;
}

Md5::Digest Md5::Of(const void* data, size_t size) {
    Md5 md5;
    md5.update(data, size);
    return md5.finish();
}

Orv::U8String Md5::ToHex(const Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    char text[33];
    for (size_t i = 0; i < digest.size(); ++i) {
        // High nibble first: the byte 0xa5 becomes "a5".
        text[i * 2] = digits[digest[i] >> 4];
        text[i * 2 + 1] = digits[digest[i] & 0x0f];
    }
    text[32] = '\0';
    return Orv::U8String(text);
}

} // namespace Qvk
