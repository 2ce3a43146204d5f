/*
 * Gives ByteCursor its throwing reads over an Orv::SByteReader and ties it to C streams.
 * RestOfStream copies the rest of a stream into a shared buffer and leaves the stream where it
 * was. A parse then reads from the cursor and its windows. A StreamAdvance made after the cursor
 * moves the stream past what was consumed when it goes out of scope.
 */
#include "qvkcore/midi/ByteCursor.h"

#include "qvkcore/midi/ReadError.h"

#include <sys/types.h>

namespace Qvk::Midi {

ByteCursor::ByteCursor(const uint8_t* data, uint64_t size, const char* shortReadError)
    : m_reader(data, static_cast<size_t>(size)), m_error(shortReadError) {}

ByteCursor::ByteCursor(const uint8_t* data, uint64_t size, std::shared_ptr<const void> owner,
                       const char* shortReadError)
    : m_reader(data, static_cast<size_t>(size)), m_bytes(std::move(owner)), m_error(shortReadError) {}

ByteCursor ByteCursor::RestOfStream(FILE* stream, const char* shortReadError) {
    if (stream == nullptr) {
        throw ReadError::InvalidStream;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    // Example: at position 14 of a 100-byte file, 86 bytes are read. A stream that cannot tell or
    // seek its position leaves the buffer empty, so the first read throws shortReadError.
    const off_t position = ftello(stream);
    if (position >= 0 && fseeko(stream, 0, SEEK_END) == 0) {
        const off_t end = ftello(stream);
        const bool back = fseeko(stream, position, SEEK_SET) == 0;
        if (back && end > position) {
            bytes->resize(static_cast<size_t>(end - position));
            // fread may return fewer bytes than the size found, so the buffer keeps only those it
            // got.
            bytes->resize(std::fread(bytes->data(), 1, bytes->size(), stream));
            // Put the stream where the bytes start; the caller moves it on by what it consumed.
            if (fseeko(stream, position, SEEK_SET) != 0) {
                bytes->clear();
            }
        }
    }
    Orv::SByteReader reader(bytes->data(), bytes->size());
    return ByteCursor(reader, std::move(bytes), shortReadError);
}

// This is declared [[noreturn]] with a uint32_t result so that readVLQ can end with return
// tooLong().
uint32_t ByteCursor::tooLong() {
    throw ReadError::QuantityTooLong;
}

std::unique_ptr<uint8_t[]> ByteCursor::readBlock(uint64_t count) {
    // The count is checked against the bytes left before anything is allocated, so a count taken
    // from the data cannot allocate more than the input holds.
    if (count > left()) {
        throw m_error;
    }
    auto block = std::make_unique<uint8_t[]>(count);
    read(block.get(), count);
    return block;
}

uint16_t ByteCursor::read16() {
    uint16_t value = 0;
    if (!m_reader.readU16BE(value)) {
        throw m_error;
    }
    return value;
}

uint32_t ByteCursor::read32() {
    uint32_t value = 0;
    if (!m_reader.readU32BE(value)) {
        throw m_error;
    }
    return value;
}

void ByteCursor::skip(uint64_t count) {
    if (!m_reader.skip(count)) {
        throw m_error;
    }
}

ByteCursor ByteCursor::window(uint64_t size, const char* windowError) {
    if (size > left()) {
        throw windowError;
    }
    return ByteCursor(m_reader.window(size), m_bytes, windowError);
}

StreamAdvance::StreamAdvance(FILE* stream, const ByteCursor& cursor)
    : m_stream(stream), m_cursor(cursor), m_start(stream != nullptr ? ftello(stream) : -1) {}

StreamAdvance::~StreamAdvance() {
    // m_start is -1 for a null stream or a failed ftello, and then the stream is left alone.
    // Example: a stream at 14 whose cursor consumed 22 bytes is put at 36.
    if (m_start >= 0) {
        fseeko(m_stream, static_cast<off_t>(m_start + static_cast<int64_t>(m_cursor.consumed())), SEEK_SET);
    }
}

} // namespace Qvk::Midi
