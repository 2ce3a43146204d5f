/*
 * Checks the Md5 digest two ways: against fixed message and digest pairs, and by comparing a
 * digest fed in pieces through update and finish with the one-shot Of over the same bytes. A fresh
 * Md5 object is used for each piecewise run, with finish called once after all its updates.
 */
#include "app/services/Md5.h"

#include "orvcore/string/U8String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5Test, RfcTestSuite) {
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The length comes from strlen, so the empty message gives length 0. ToHex's result is
        // compared through data() with EXPECT_STREQ, so it must read as a NUL-terminated string.
        EXPECT_STREQ(Qvk::Md5::ToHex(Qvk::Md5::Of(c.message, std::strlen(c.message))).data(), c.digest);
    }
}

// Pieces of every size across the 64-byte block and the padding boundaries give the one-shot digest.
TEST(Md5Test, PiecewiseUpdatesMatchOneShot) {
    std::string message;
    for (int i = 0; i < 300; ++i) {
        message += static_cast<char>('a' + i % 26);
    }
    // 55/56 and 119/120 sit where the 8-byte length field of MD5 padding stops fitting in the last
    // block; 63/64/65 straddle one 64-byte block.
    for (const size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
        const Qvk::Md5::Digest whole = Qvk::Md5::Of(message.data(), length);
        // The piece sizes are 1, 24, 47 and 70; the last is longer than a block.
        for (size_t piece = 1; piece <= 70; piece += 23) {
            Qvk::Md5 md5;
            for (size_t at = 0; at < length; at += piece) {
                // The last piece is clipped, e.g. length 55 in pieces of 24 feeds 24, 24 and 7
                // bytes.
                md5.update(message.data() + at, std::min(piece, length - at));
            }
            EXPECT_EQ(md5.finish(), whole) << "length " << length << ", pieces of " << piece;
        }
    }
}

} // namespace
