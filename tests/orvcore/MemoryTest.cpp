/*
 * Tests the SMemory wrappers. Malloc returns distinct non-null blocks even for zero bytes and Free
 * accepts null, Memcmp reports exactly -1, 0 or 1, and Memcpy copies bytes and accepts a
 * zero-length call on null pointers.
 */
#include "orvcore/memory/SMemory.h"

#include <gtest/gtest.h>

namespace {

using Orv::SMemory;

TEST(MemoryTest, MallocGivesUniqueBlocksEvenForZeroBytes) {
    void* a = SMemory::Malloc(0);
    void* b = SMemory::Malloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    SMemory::Free(a);
    SMemory::Free(b);
    SMemory::Free(nullptr);
}

TEST(MemoryTest, MemcmpComparesBytesAsUnsigned) {
    struct Case {
        unsigned char first[2];
        unsigned char second[2];
        size_t size;
        int expected;
    };
    // The first differing byte within size decides, compared as unsigned, so a byte with the top
    // bit set ranks above one without. A size that ends before the difference, or a size of 0,
    // gives 0.
    const Case cases[] = {
        {{0x01, 0xFF}, {0x01, 0x02}, 2, 1}, {{0x01, 0xFF}, {0x01, 0x02}, 1, 0}, {{0x01, 0x02}, {0x01, 0xFF}, 2, -1},
        {{0x80, 0x00}, {0x7F, 0xFF}, 2, 1}, {{0x00, 0x00}, {0xFF, 0xFF}, 0, 0}, {{0x41, 0x42}, {0x41, 0x42}, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SMemory::Memcmp(c.first, c.second, c.size), c.expected)
            << int(c.first[0]) << "," << int(c.first[1]) << " vs " << int(c.second[0]) << "," << int(c.second[1])
            << " over " << c.size;
    }
}

TEST(MemoryTest, MemcpyCopiesTheBytes) {
    const char source[] = "music box";
    char target[sizeof(source)] = {};
    SMemory::Memcpy(target, source, sizeof(source));
    EXPECT_STREQ(target, source);
    SMemory::Memcpy(nullptr, nullptr, 0);
}

} // namespace
