/*
 * Checks X selection replies before any byte is taken and gathers them into strings.
 * ClipboardPropertyPieces reads one format-8 property piece by piece: begin checks the format and
 * total against the room, then each add must match the expected length and the bytes still left.
 * ReadClipboardItems32 unpacks format-32 items from C longs. ClipboardIncrTransfer appends INCR
 * chunks until an empty one and drops everything once the limit is passed.
 */
#include "orvapp/platform/ClipboardReplies.h"

#include <cstring>

namespace Orv {

namespace {

// Bytes per item as the library stores it: a format-32 item takes a whole C long, not four bytes.
size_t ItemBytes(int format) {
    switch (format) {
    case 8:
        return 1;
    case 16:
        return sizeof(short);
    case 32:
        return sizeof(long);
    default:
        return 0;
    }
}

// Whether the property holds all of its `count` items of `format` in its bytes.
bool Complete(const ClipboardProperty& property, int format) {
    if (property.format != format || property.bytesAfter != 0) {
        return false;
    }
    // An empty property is complete even with null data.
    if (property.count == 0) {
        return true;
    }
    // Dividing the size, rather than multiplying the count, keeps a huge count from overflowing.
    return property.data != nullptr && property.count <= property.size / ItemBytes(format);
}

} // namespace

ClipboardPropertyPieces::Step ClipboardPropertyPieces::begin(int format, unsigned long total, size_t room,
                                                             std::string& into) {
    // Resets first, so after a refused begin every add returns Malformed.
    m_total = 0;
    m_read = 0;
    if (format != 8) {
        return Step::Malformed;
    }
    if (total > room) {
        return Step::TooLarge;
    }
    m_total = total;
    // Reserves only an empty buffer, so one that already holds earlier INCR chunks is not reserved
    // again.
    if (into.empty()) {
        into.reserve(total);
    }
    return total == 0 ? Step::Done : Step::More;
}

ClipboardPropertyPieces::Step ClipboardPropertyPieces::add(const ClipboardProperty& piece, std::string& into) {
    // Also refuses an add after Done or after a refused begin.
    if (m_read >= m_total) {
        return Step::Malformed;
    }
    const size_t expected = nextBytes();
    // A property changed between two reads (by its owner, or another program) ends the read.
    if (piece.format != 8 || piece.count != expected || piece.size < expected || piece.data == nullptr ||
        piece.bytesAfter != m_total - m_read - expected) {
        return Step::Malformed;
    }
    into.append(reinterpret_cast<const char*>(piece.data), expected);
    m_read += expected;
    return m_read == m_total ? Step::Done : Step::More;
}

std::optional<std::vector<uint32_t>> ReadClipboardItems32(const ClipboardProperty& property) {
    if (!Complete(property, 32)) {
        return std::nullopt;
    }
    std::vector<uint32_t> items;
    items.reserve(property.count);
    for (unsigned long i = 0; i < property.count; ++i) {
        long item = 0;
        // Items lie sizeof(long) apart; memcpy reads each one without assuming the buffer is
        // aligned.
        std::memcpy(&item, property.data + i * sizeof(long), sizeof(long));
        // The library may widen the 32 bits with their sign: only the low 32 are the value.
        items.push_back(static_cast<uint32_t>(static_cast<unsigned long>(item) & 0xFFFFFFFFu));
    }
    return items;
}

std::optional<uint32_t> ReadClipboardIncrSize(const ClipboardProperty& property) {
    const std::optional<std::vector<uint32_t>> items = ReadClipboardItems32(property);
    if (!items) {
        return std::nullopt;
    }
    return items->empty() ? 0 : items->front();
}

ClipboardIncrTransfer::Step ClipboardIncrTransfer::begin(uint32_t announced) {
    m_received.clear();
    // Only a lower bound: it is checked, never used to reserve memory.
    return announced > m_limit ? Step::TooLarge : Step::More;
}

ClipboardIncrTransfer::Step ClipboardIncrTransfer::add(const uint8_t* data, size_t size) {
    // A zero-length chunk ends the transfer and keeps what was received.
    if (size == 0) {
        return Step::Done;
    }
    // Going past the bound drops every byte received, not just this chunk.
    if (size > room()) {
        m_received.clear();
        return Step::TooLarge;
    }
    m_received.append(reinterpret_cast<const char*>(data), size);
    return Step::More;
}

std::string ClipboardIncrTransfer::take() {
    // Clearing after the move makes the buffer empty for the next transfer, since a moved-from
    // string has an unspecified value.
    std::string received = std::move(m_received);
    m_received.clear();
    return received;
}

} // namespace Orv
