#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The bytes of a format-8 property; none when the format is another, the count goes beyond the bytes or
// part of the property was left unread.
std::optional<std::vector<uint8_t>> ReadClipboardBytes(const ClipboardProperty& property);

// The 32-bit items of a format-32 property (the atoms of a TARGETS reply, the size in an INCR property);
// none on the same faults as above.
std::optional<std::vector<uint32_t>> ReadClipboardItems32(const ClipboardProperty& property);

// The size an owner announces in its INCR property: a lower bound on the bytes to come (ICCCM 2.7.2), 0
// when the property holds no item; none when it is no complete format-32 property.
std::optional<uint32_t> ReadClipboardIncrSize(const ClipboardProperty& property);

// The chunks of one incremental (INCR) transfer, gathered up to a bound; a zero-length chunk ends it.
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
    // What was received; the transfer is empty afterwards.
    std::vector<uint8_t> take();

private:
    size_t m_limit;
    std::vector<uint8_t> m_received;
};

} // namespace Orv
