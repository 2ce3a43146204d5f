#include "orvapp/platform/ClipboardReplies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Orv::ClipboardIncrTransfer;
using Orv::ClipboardProperty;
using Step = ClipboardIncrTransfer::Step;

// Items laid out as the X library hands a format-32 property over: one long each.
std::vector<uint8_t> Longs(const std::vector<long>& items) {
    std::vector<uint8_t> bytes(items.size() * sizeof(long));
    if (!items.empty()) {
        std::memcpy(bytes.data(), items.data(), bytes.size());
    }
    return bytes;
}

ClipboardProperty Property(const std::vector<uint8_t>& bytes, int format, unsigned long count,
                           unsigned long after = 0) {
    return ClipboardProperty{bytes.empty() ? nullptr : bytes.data(), bytes.size(), format, count, after};
}

TEST(ClipboardReplies, TargetsRepliesAreReadOnlyWhenWholeAndOfFormat32) {
    const std::vector<uint8_t> three = Longs({400, 401, 31});
    const std::vector<uint8_t> text = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    struct Case {
        const char* what;
        ClipboardProperty property;
        std::optional<std::vector<uint32_t>> items;
    };
    const Case cases[] = {
        {"a short reply", Property(three, 32, 3), std::vector<uint32_t>{400, 401, 31}},
        {"fewer items than bytes", Property(three, 32, 1), std::vector<uint32_t>{400}},
        {"no items", Property({}, 32, 0), std::vector<uint32_t>{}},
        {"format 8", Property(text, 8, 8), std::nullopt},
        {"format 16", Property(three, 16, 3), std::nullopt},
        {"format 0", Property(three, 0, 3), std::nullopt},
        {"a count beyond the bytes", Property(three, 32, 4), std::nullopt},
        {"a huge count", Property(three, 32, ~0ul), std::nullopt},
        {"a count without bytes", Property({}, 32, 2), std::nullopt},
        {"part left unread", Property(three, 32, 3, 4), std::nullopt},
        {"a partial item", ClipboardProperty{three.data(), sizeof(long) + 4, 32, 2, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Orv::ReadClipboardItems32(c.property), c.items);
    }
}

TEST(ClipboardReplies, ItemsWidenedWithTheirSignKeepTheirLow32Bits) {
    const std::vector<uint8_t> bytes = Longs({-1, static_cast<long>(int32_t(0x80000001))});
    EXPECT_EQ(Orv::ReadClipboardItems32(Property(bytes, 32, 2)), (std::vector<uint32_t>{0xFFFFFFFFu, 0x80000001u}));
}

TEST(ClipboardReplies, BytesAreReadOnlyFromAWholeFormat8Property) {
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(Orv::ReadClipboardBytes(Property(text, 8, 5)), text);
    EXPECT_EQ(Orv::ReadClipboardBytes(Property(text, 8, 2)), (std::vector<uint8_t>{'h', 'e'}));
    EXPECT_EQ(Orv::ReadClipboardBytes(Property({}, 8, 0)), std::vector<uint8_t>());
    EXPECT_FALSE(Orv::ReadClipboardBytes(Property(text, 8, 6)));
    EXPECT_FALSE(Orv::ReadClipboardBytes(Property(text, 8, 5, 1)));
    EXPECT_FALSE(Orv::ReadClipboardBytes(Property(Longs({5}), 32, 1)));
}

TEST(ClipboardReplies, TheIncrSizeIsTheFirstItemOfAFormat32Property) {
    EXPECT_EQ(Orv::ReadClipboardIncrSize(Property(Longs({1 << 20}), 32, 1)), 1u << 20);
    EXPECT_EQ(Orv::ReadClipboardIncrSize(Property({}, 32, 0)), 0u); // the owner did not say
    EXPECT_FALSE(Orv::ReadClipboardIncrSize(Property({0, 0, 16, 0}, 8, 4)));
    EXPECT_FALSE(Orv::ReadClipboardIncrSize(Property({}, 32, 1)));
}

TEST(ClipboardReplies, IncrChunksAreGatheredUntilAZeroLengthChunk) {
    ClipboardIncrTransfer transfer(16);
    ASSERT_EQ(transfer.begin(10), Step::More);
    const uint8_t first[] = {'a', 'b', 'c'};
    const uint8_t second[] = {'d', 'e'};
    EXPECT_EQ(transfer.add(first, sizeof(first)), Step::More);
    EXPECT_EQ(transfer.add(second, sizeof(second)), Step::More);
    EXPECT_EQ(transfer.add(nullptr, 0), Step::Done);
    EXPECT_EQ(transfer.take(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_TRUE(transfer.take().empty());

    // An owner that sends its end at once gives an empty transfer.
    ASSERT_EQ(transfer.begin(0), Step::More);
    EXPECT_EQ(transfer.add(nullptr, 0), Step::Done);
    EXPECT_TRUE(transfer.take().empty());
}

TEST(ClipboardReplies, IncrTransfersBeyondTheBoundAreDropped) {
    const std::vector<uint8_t> chunk(6, 'x');
    struct Case {
        const char* what;
        uint32_t announced;
        int chunks; // of 6 bytes each, before the end
        Step last;
    };
    const Case cases[] = {
        {"up to the bound", 0, 2, Step::Done}, // 12 of 12 bytes
        {"one chunk past the bound", 0, 3, Step::TooLarge},
        {"a low size announced, more sent", 1, 3, Step::TooLarge},
        {"announced beyond the bound", 13, 0, Step::TooLarge},
        {"the largest size announced", 0xFFFFFFFFu, 0, Step::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardIncrTransfer transfer(12);
        Step step = transfer.begin(c.announced);
        for (int i = 0; i < c.chunks && step == Step::More; ++i) {
            step = transfer.add(chunk.data(), chunk.size());
        }
        if (step == Step::More) {
            step = transfer.add(nullptr, 0);
        }
        EXPECT_EQ(step, c.last);
        EXPECT_EQ(transfer.take().size(), c.last == Step::Done ? size_t(6 * c.chunks) : 0u);
    }
}

TEST(ClipboardReplies, TheBoundIsAQuarterGigabyte) {
    EXPECT_EQ(Orv::ClipboardMaxReceived, size_t(256) << 20);
    ClipboardIncrTransfer transfer;
    EXPECT_EQ(transfer.begin(256u << 20), Step::More);
    EXPECT_EQ(transfer.begin((256u << 20) + 1), Step::TooLarge);
}

} // namespace
