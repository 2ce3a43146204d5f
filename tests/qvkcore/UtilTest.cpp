/*
 * Checks Qvk::Util's path helpers and its FNV-1a hash against tables of cases, and each failure
 * names the input that caused it.
 */
#include "qvkcore/util/Util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qvk::Util;

TEST(PathUtil, FileNameFromPath) {
    struct Case {
        const char* path;
        bool keepExtension;
        const char* expected;
    };
    // Only the text after the last dot of the last name is dropped ("c.d.e" gives "c.d"). A name
    // that is all extension, such as ".hidden", comes out empty, and a path ending in a separator
    // has no name.
    const Case cases[] = {
        {"C:\\music\\song.mid", false, "song"},
        {"C:\\music\\song.mid", true, "song.mid"},
        {"C:\\music\\README", false, "README"},
        {"a.b/c.d.e", false, "c.d"},
        {"a.b/c.d.e", true, "c.d.e"},
        {"/home/u/曲子.qvp", false, "曲子"},
        {"/home/u/曲子.qvp", true, "曲子.qvp"},
        {"song.mid", false, "song"},
        {"folder/", true, ""},
        {"/x/.hidden", false, ""},
        {"", false, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Util::ExtractFileNameFromPath(c.path, c.keepExtension).data(), c.expected)
            << c.path << " keep " << c.keepExtension;
    }
}

TEST(PathUtil, ExtensionFromPath) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // The extension is whatever follows the last dot anywhere in the path, so a dot in a folder
    // name takes the rest of the path with it. A trailing dot gives an empty extension.
    const Case cases[] = {
        {"C:\\music\\song.MID", "MID"},
        {"C:\\x.old\\song", "old\\song"}, // separators are not considered
        {"song", ""},
        {"song.", ""},
        {"a.tar.gz", "gz"},
        {"/音乐/曲子.文件", "文件"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const Orv::U8String extension = Util::ExtractFileExtensionNameFromPath(c.path);
        EXPECT_STREQ(extension.data(), c.expected) << c.path;
    }
    // Character counts are kept right for multi-byte names.
    EXPECT_EQ(Util::ExtractFileNameFromPath("/音乐/曲子.文件", false).len(), 2u);
}

TEST(HashUtil, Fnv1a) {
    EXPECT_EQ(Util::FNV_1a_Hash("abc", 3), static_cast<int32_t>(0x1A47E90Bu));
    // With no bytes the hash is the FNV-1a starting value, and a null pointer is accepted when the
    // length is zero.
    EXPECT_EQ(Util::FNV_1a_Hash(nullptr, 0), static_cast<int32_t>(0x811C9DC5u));
    // Published FNV-1a test vectors.
    EXPECT_EQ(Util::FNV_1a_Hash("a", 1), static_cast<int32_t>(0xE40C292Cu));
    EXPECT_EQ(Util::FNV_1a_Hash("foobar", 6), static_cast<int32_t>(0xBF9CF968u));
    // Bytes are taken unsigned.
    const unsigned char high[] = {0xFF};
    // One FNV-1a step done by hand in uint32_t, where the multiply wraps modulo 2^32; the byte
    // must enter the XOR as 0xFF, not sign-extended.
    uint32_t expected = (0x811C9DC5u ^ 0xFFu) * 0x01000193u;
    EXPECT_EQ(Util::FNV_1a_Hash(high, 1), static_cast<int32_t>(expected));
}

} // namespace
