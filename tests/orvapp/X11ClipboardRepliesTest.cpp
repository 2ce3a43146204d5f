/*
 * Tests the helpers that read X clipboard replies: ReadClipboardItems32 turns a format-32 property
 * into 32-bit items, ClipboardPropertyPieces reads one property in several reads into a single
 * string within a byte room, ReadClipboardIncrSize takes the size an INCR property announces, and
 * ClipboardIncrTransfer gathers INCR chunks under a byte bound. Longs, Property and ServerPiece
 * build the ClipboardProperty values these helpers take, as the X library would give them. Most
 * tests run a table of cases under SCOPED_TRACE and compare each result with an expected value.
 */
#include "orvapp/platform/ClipboardReplies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Orv::ClipboardIncrTransfer;
using Orv::ClipboardProperty;
using Step = ClipboardIncrTransfer::Step;

// Items laid out as the X library hands a format-32 property over: one long each.
std::vector<uint8_t> Longs(const std::vector<long>& items) {
    // Each item takes sizeof(long) bytes, not 4: where long has 8 bytes, {400, 401, 31} gives 24
    // bytes.
    std::vector<uint8_t> bytes(items.size() * sizeof(long));
    // memcpy must not get the data() of an empty vector, which may be null, even for zero bytes.
    if (!items.empty()) {
        std::memcpy(bytes.data(), items.data(), bytes.size());
    }
    return bytes;
}

ClipboardProperty Property(const std::vector<uint8_t>& bytes, int format, unsigned long count,
                           unsigned long after = 0) {
    // An empty vector gives a null data pointer. Count and bytes-after are passed as given, so a
    // case can claim more items than there are bytes.
    return ClipboardProperty{bytes.empty() ? nullptr : bytes.data(), bytes.size(), format, count, after};
}

// Items come back only for format 32, with count * sizeof(long) within the bytes, nothing left
// unread and no partial long. A count below the bytes takes just the first items. No items gives
// an empty vector, which differs from nullopt.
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
    // Both longs are negative, so their upper bits are all ones; only the low 32 bits may reach
    // the result.
    const std::vector<uint8_t> bytes = Longs({-1, static_cast<long>(int32_t(0x80000001))});
    EXPECT_EQ(Orv::ReadClipboardItems32(Property(bytes, 32, 2)), (std::vector<uint32_t>{0xFFFFFFFFu, 0x80000001u}));
}

// A property of `total` bytes read as the X server hands it out in pieces: `pieces` says how each piece
// comes (or how it was changed between two reads).
struct PieceCase {
    const char* what;
    // The format passed to begin.
    int format;
    // The size in bytes the first read announces.
    unsigned long total;
    // The most bytes the reader accepts.
    size_t room;
    // One entry for each read, giving the reply to the offset and length asked for.
    std::vector<std::function<ClipboardProperty(const std::string& whole, long offset, long length)>> pieces;
    Orv::ClipboardPropertyPieces::Step last;
    std::string read;
};

// The piece the server gives for a read at `offset` of `length` units of `whole`.
ClipboardProperty ServerPiece(const std::string& whole, long offset, long length) {
    // Offset and length count 4-byte units. For 20 bytes, offset 4 and length 2 give begin 16,
    // count min(4, 8) = 4 and 0 bytes after.
    const size_t begin = std::min(whole.size(), size_t(offset) * 4);
    const size_t count = std::min(whole.size() - begin, size_t(length) * 4);
    return ClipboardProperty{reinterpret_cast<const uint8_t*>(whole.data()) + begin, count, 8, count,
                             whole.size() - begin - count};
}

TEST(ClipboardReplies, APropertyIsReadInPiecesIntoOneBufferUpToTheRoom) {
    using PieceStep = Orv::ClipboardPropertyPieces::Step;
    const std::string whole = "0123456789abcdefghij"; // 20 bytes: pieces of 8, 8 and 4
    const auto server = [](const std::string& all, long offset, long length) {
        return ServerPiece(all, offset, length);
    };
    const auto grown = [](const std::string& all, long offset, long length) {
        ClipboardProperty piece = ServerPiece(all, offset, length);
        // The total no longer matches what begin was told, so the reader stops after the first
        // piece.
        piece.bytesAfter += 4; // the owner appended to it meanwhile
        return piece;
    };
    const auto shrunk = [](const std::string& all, long offset, long length) {
        ClipboardProperty piece = ServerPiece(all, offset, length);
        // The piece is one byte shorter than asked while bytes-after stays the same, so the sizes
        // do not add up.
        piece.count -= 1;
        piece.size -= 1;
        return piece;
    };
    const auto reformatted = [](const std::string& all, long offset, long length) {
        ClipboardProperty piece = ServerPiece(all, offset, length);
        piece.format = 32;
        return piece;
    };
    const auto countBeyondBytes = [](const std::string& all, long offset, long length) {
        ClipboardProperty piece = ServerPiece(all, offset, length);
        // Count claims one byte more than the piece holds.
        piece.size -= 1;
        return piece;
    };
    // The empty, past-the-room and format 16 or 32 cases are decided by begin alone, with no
    // reads.
    const PieceCase cases[] = {
        {"three pieces", 8, 20, 20, {server, server, server}, PieceStep::Done, whole},
        {"an empty property", 8, 0, 20, {}, PieceStep::Done, ""},
        {"one byte past the room", 8, 20, 19, {}, PieceStep::TooLarge, ""},
        {"format 32", 32, 20, 20, {}, PieceStep::Malformed, ""},
        {"format 16", 16, 20, 20, {}, PieceStep::Malformed, ""},
        {"grown between two reads", 8, 20, 20, {server, grown}, PieceStep::Malformed, whole.substr(0, 8)},
        {"a short piece", 8, 20, 20, {shrunk}, PieceStep::Malformed, ""},
        {"another format in a piece",
         8,
         20,
         20,
         {server, server, reformatted},
         PieceStep::Malformed,
         whole.substr(0, 16)},
        {"a count beyond the bytes", 8, 20, 20, {countBeyondBytes}, PieceStep::Malformed, ""},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Orv::ClipboardPropertyPieces pieces(8);
        std::string into;
        // When begin returns More, add must be called with pieces at the offsets the object asks
        // for.
        PieceStep step = pieces.begin(c.format, c.total, c.room, into);
        for (const auto& piece : c.pieces) {
            // A case must list exactly the reads that are wanted; ASSERT_EQ stops the whole test
            // on the first unwanted read.
            ASSERT_EQ(step, PieceStep::More);
            // The offset follows the bytes taken: after one piece of 8 bytes it is 2 units.
            EXPECT_EQ(pieces.offsetUnits() * 4, long(into.size()));
            step = pieces.add(piece(whole, pieces.offsetUnits(), pieces.lengthUnits()), into);
        }
        EXPECT_EQ(step, c.last);
        // On Malformed the string keeps the pieces taken before the bad one, 16 bytes for the
        // reformatted third piece.
        EXPECT_EQ(into, c.read);
    }
}

// A reply is taken whole up to the same quarter gigabyte as an INCR transfer, and asked for in pieces of
// at most a megabyte; a larger size is refused before any byte is asked for.
TEST(ClipboardReplies, AOnePieceReplyHasTheBoundOfAnIncrTransfer) {
    using PieceStep = Orv::ClipboardPropertyPieces::Step;
    std::string into;
    Orv::ClipboardPropertyPieces pieces;
    // Totals above the room are refused, including ~0ul, which would overflow if anything were
    // added to it.
    EXPECT_EQ(pieces.begin(8, Orv::ClipboardMaxReceived + 1, Orv::ClipboardMaxReceived, into), PieceStep::TooLarge);
    EXPECT_EQ(pieces.begin(8, ~0ul, Orv::ClipboardMaxReceived, into), PieceStep::TooLarge);
    // A refusal must come before the string reserves any memory.
    EXPECT_EQ(into.capacity(), std::string().capacity()) << "nothing is made room for";
    ASSERT_EQ(pieces.begin(8, Orv::ClipboardMaxReceived, Orv::ClipboardMaxReceived, into), PieceStep::More);
    // An accepted total is reserved at once, so later pieces are added without reallocating.
    EXPECT_GE(into.capacity(), Orv::ClipboardMaxReceived) << "the buffer takes the whole reply at once";
    EXPECT_EQ(pieces.offsetUnits(), 0);
    // With the default constructor each read asks for ClipboardPieceBytes, so a quarter gigabyte
    // takes 256 reads.
    EXPECT_EQ(size_t(pieces.lengthUnits()) * 4, Orv::ClipboardPieceBytes);
    EXPECT_EQ(Orv::ClipboardPieceBytes, size_t(1) << 20);
}

TEST(ClipboardReplies, TheIncrSizeIsTheFirstItemOfAFormat32Property) {
    EXPECT_EQ(Orv::ReadClipboardIncrSize(Property(Longs({1 << 20}), 32, 1)), 1u << 20);
    // A format-32 property with no items reads as size 0, not as a failure.
    EXPECT_EQ(Orv::ReadClipboardIncrSize(Property({}, 32, 0)), 0u); // the owner did not say
    EXPECT_FALSE(Orv::ReadClipboardIncrSize(Property({0, 0, 16, 0}, 8, 4)));
    // A count of 1 with no bytes behind it is refused.
    EXPECT_FALSE(Orv::ReadClipboardIncrSize(Property({}, 32, 1)));
}

TEST(ClipboardReplies, IncrChunksAreGatheredUntilAZeroLengthChunk) {
    // The bound is 16 bytes; the announced 10 is under it.
    ClipboardIncrTransfer transfer(16);
    ASSERT_EQ(transfer.begin(10), Step::More);
    const uint8_t first[] = {'a', 'b', 'c'};
    const uint8_t second[] = {'d', 'e'};
    EXPECT_EQ(transfer.add(first, sizeof(first)), Step::More);
    EXPECT_EQ(transfer.add(second, sizeof(second)), Step::More);
    EXPECT_EQ(transfer.add(nullptr, 0), Step::Done);
    // take hands the gathered bytes over and leaves the transfer empty.
    EXPECT_EQ(transfer.take(), "abcde");
    EXPECT_TRUE(transfer.take().empty());

    // An owner that sends its end at once gives an empty transfer.
    ASSERT_EQ(transfer.begin(0), Step::More);
    EXPECT_EQ(transfer.add(nullptr, 0), Step::Done);
    EXPECT_TRUE(transfer.take().empty());
}

TEST(ClipboardReplies, IncrTransfersBeyondTheBoundAreDropped) {
    // With the bound of 12, two chunks fit exactly and a third overflows.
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
        // Stops at the first step that is not More.
        for (int i = 0; i < c.chunks && step == Step::More; ++i) {
            step = transfer.add(chunk.data(), chunk.size());
        }
        // The end chunk is sent only to a transfer still running.
        if (step == Step::More) {
            step = transfer.add(nullptr, 0);
        }
        EXPECT_EQ(step, c.last);
        // A refused transfer gives nothing to take.
        EXPECT_EQ(transfer.take().size(), c.last == Step::Done ? size_t(6 * c.chunks) : 0u);
    }
}

TEST(ClipboardReplies, TheBoundIsAQuarterGigabyte) {
    EXPECT_EQ(Orv::ClipboardMaxReceived, size_t(256) << 20);
    ClipboardIncrTransfer transfer;
    // 256u << 20 still fits in 32 bits; exactly the bound is accepted.
    EXPECT_EQ(transfer.begin(256u << 20), Step::More);
    EXPECT_EQ(transfer.begin((256u << 20) + 1), Step::TooLarge);
}

} // namespace
