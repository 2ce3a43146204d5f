#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orv {

// Reading what another program leaves in our transfer property when it answers a selection request. The
// property comes as the X library hands it over: `format` 8, 16 or 32, `count` items and `size` bytes at
// `data`, an item of format 8 in one byte, of 16 in a C short and of 32 in a C long (the library's layout,
// whatever the server sent); `bytesAfter` is what the library left unread.
struct ClipboardProperty {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long bytesAfter = 0;
};

// A received transfer larger than this is dropped: no clipboard content needs a quarter of a gigabyte.
constexpr size_t ClipboardMaxReceived = size_t(256) << 20;

// The most the X library is asked for in one read of a property (a multiple of 4: reads start at 32-bit units).
constexpr size_t ClipboardPieceBytes = size_t(1) << 20;

// One format-8 property read in pieces from its start, each appended to one buffer, so that no piece the X
// library hands over is larger than the piece size and nothing is copied whole a second time. Its size, as
// a read of length 0 tells it, is checked against the room left before any byte is asked for.
class ClipboardPropertyPieces {
public:
    enum class Step {
        More,     // read the next piece
        Done,     // every byte was appended
        TooLarge, // more than the room: nothing read
        Malformed // not format 8, or a piece that does not continue the property as it began: stop
    };

    explicit ClipboardPropertyPieces(size_t pieceBytes = ClipboardPieceBytes) : m_piece_bytes(pieceBytes) {}

    // `format` and `total` (its size in bytes: what a read of length 0 leaves after it) of the property;
    // `room`: the bytes `into` may still take. An empty buffer is made large enough for the whole property.
    Step begin(int format, unsigned long total, size_t room, std::string& into);
    // Where the next piece starts and how long it is, in the 32-bit units the X library takes.
    long offsetUnits() const { return static_cast<long>(m_read / 4); }
    long lengthUnits() const { return static_cast<long>((nextBytes() + 3) / 4); }
    // The piece read there: appended to `into` when it is the next `lengthUnits` of the property as begun.
    Step add(const ClipboardProperty& piece, std::string& into);

private:
    size_t nextBytes() const { return static_cast<size_t>(std::min<unsigned long>(m_piece_bytes, m_total - m_read)); }

    size_t m_piece_bytes;
    unsigned long m_total = 0;
    unsigned long m_read = 0;
};

// The 32-bit items of a format-32 property (the atoms of a TARGETS reply, the size in an INCR property);
// none on the same faults as above.
std::optional<std::vector<uint32_t>> ReadClipboardItems32(const ClipboardProperty& property);

// The size an owner announces in its INCR property: a lower bound on the bytes to come (ICCCM 2.7.2), 0
// when the property holds no item; none when it is no complete format-32 property.
std::optional<uint32_t> ReadClipboardIncrSize(const ClipboardProperty& property);

// The chunks of one incremental (INCR) transfer, gathered up to a bound; a zero-length chunk ends it. A chunk
// may also be read straight into received() in pieces (ClipboardPropertyPieces with room()).
class ClipboardIncrTransfer {
public:
    enum class Step {
        More,    // wait for the next chunk
        Done,    // the transfer is complete: take() it
        TooLarge // the transfer goes beyond the bound: dropped
    };

    explicit ClipboardIncrTransfer(size_t limit = ClipboardMaxReceived) : m_limit(limit) {}

    // The announced size; an owner that announces more than the bound is refused before any chunk.
    Step begin(uint32_t announced);
    Step add(const uint8_t* data, size_t size);
    // The bytes received so far, and how many more the bound allows.
    std::string& received() { return m_received; }
    size_t room() const { return m_limit - std::min(m_limit, m_received.size()); }
    // What was received; the transfer is empty afterwards.
    std::string take();

private:
    size_t m_limit;
    std::string m_received;
};

} // namespace Orv
