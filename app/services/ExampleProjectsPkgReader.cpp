/*
 * Lists the entries of an examples package and opens one of them unscrambled. After a fixed header
 * come a 16-bit entry count and, for each entry, a 16-bit name length and name, a 16-bit
 * display-text length and text, a 32-bit data size and the data. All integers are little-endian.
 * The constructor reads the list once; findFile looks entries up by name, and openFile rereads an
 * entry's data through the same stream and unscrambles it with its display text.
 */
#include "app/services/ExampleProjectsPkgReader.h"

#include "app/services/ExampleProjectReader.h"
#include "app/services/ExamplesPackage.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/log/SConsole.h"

#include <string>
#include <utility>
#include <vector>

namespace Qvk {

namespace {

bool ReadExactly(Orv::SReadStream& stream, void* buffer, unsigned count) {
    // A count of 0 succeeds without touching the stream; a short read fails.
    return count == 0 || stream.read(buffer, count) == count;
}

bool Read16(Orv::SReadStream& stream, uint32_t& value) {
    uint8_t bytes[2];
    if (!ReadExactly(stream, bytes, 2)) {
        return false;
    }
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    value = static_cast<uint32_t>(bytes[0] | bytes[1] << 8);
    return true;
}

bool Read32(Orv::SReadStream& stream, uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadExactly(stream, bytes, 4)) {
        return false;
    }
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

// A text of `length` bytes, which must lie within the `left` bytes still in the file; it ends at its first
// zero byte.
bool ReadText(Orv::SReadStream& stream, uint32_t length, uint64_t left, Orv::U8String& text) {
    // The length is checked against the bytes left before anything is allocated, so a damaged
    // length cannot allocate more than the file holds.
    if (length > left) {
        return false;
    }
    std::string bytes(length, '\0');
    if (!ReadExactly(stream, bytes.data(), length)) {
        return false;
    }
    // Going through c_str cuts the text at its first zero byte; a length of 0 gives an empty text.
    text = Orv::U8String(bytes.c_str());
    return true;
}

} // namespace

ExampleProjectsPkgReader::ExampleProjectsPkgReader(const Orv::U8String& path) {
    auto file = std::make_unique<Orv::SFileReadStream>();
    // A path that does not open leaves no stream and an empty list; openFile then returns null.
    if (file->open(path)) {
        m_stream = std::move(file);
        readList();
    }
}

ExampleProjectsPkgReader::ExampleProjectsPkgReader(std::unique_ptr<Orv::SReadStream> stream)
    : m_stream(std::move(stream)) {
    if (m_stream != nullptr) {
        readList();
    }
}

ExampleProjectsPkgReader::~ExampleProjectsPkgReader() = default;

void ExampleProjectsPkgReader::readList() {
    Orv::SReadStream& stream = *m_stream;
    const unsigned total = stream.size();
    // An unknown size or a header that cannot be skipped leaves the list empty, without a warning.
    if (total == Orv::SReadStream::InvalidValue ||
        stream.seek(ExamplesPackage::HeaderSize, false) != ExamplesPackage::HeaderSize) {
        return;
    }
    uint32_t count = 0;
    if (total < ExamplesPackage::HeaderSize + 2 || !Read16(stream, count)) {
        return;
    }
    for (uint32_t index = 0; index < count; ++index) {
        const auto left = [&]() -> uint64_t {
            const unsigned position = stream.tell();
            // Recomputed before each length check. An unknown position, or one past the size,
            // counts as 0 bytes left, so any nonzero length then fails.
            return position == Orv::SReadStream::InvalidValue || position > total ? 0 : total - position;
        };
        File file;
        uint32_t nameLength = 0;
        uint32_t textLength = 0;
        uint32_t dataSize = 0;
        if (!Read16(stream, nameLength) || !ReadText(stream, nameLength, left(), file.name) ||
            !Read16(stream, textLength) || !ReadText(stream, textLength, left(), file.displayText) ||
            !Read32(stream, dataSize) || dataSize > left()) {
            Orv::LogWarning(
                Orv::U8String::Format("examples.pkg: entry %u of %u runs past the end of the file; the list "
                                      "stops there",
                                      index + 1, count));
            return;
        }
        // The offset of the entry's first data byte, kept so openFile can seek back to it.
        file.dataOffset = stream.tell();
        file.dataSize = dataSize;
        // The data is skipped here rather than read. A seek that lands elsewhere ends the list
        // silently, keeping the entries read so far.
        if (stream.seek(dataSize, true) != file.dataOffset + dataSize) {
            return;
        }
        if (file.displayText.empty()) {
            // The display text salts the scrambling: without it the data cannot be read back.
            Orv::LogWarning(Orv::U8String::Format("examples.pkg: entry \"%s\" has no display text and is skipped",
                                                  file.name.data()));
            continue;
        }
        // Duplicate names are kept; findFile returns the first one.
        m_files.append(file);
    }
}

const ExampleProjectsPkgReader::File* ExampleProjectsPkgReader::findFile(const Orv::U8String& name) const {
    for (const File& file : m_files) {
        if (file.name == name) {
            return &file;
        }
    }
    return nullptr;
}

std::unique_ptr<ExampleProjectReader> ExampleProjectsPkgReader::openFile(const File& file) {
    if (m_stream == nullptr || file.displayText.empty()) {
        return nullptr;
    }
    // The entry must still lie inside the file, whatever happened to it since the listing.
    const unsigned total = m_stream->size();
    // The size is compared with total - dataOffset, not offset plus size, so the unsigned sum
    // cannot wrap. Example: total 1000, offset 900 and size 200 give 200 > 100, so the call
    // returns null.
    if (total == Orv::SReadStream::InvalidValue || file.dataOffset > total || file.dataSize > total - file.dataOffset ||
        m_stream->seek(file.dataOffset, false) != file.dataOffset) {
        return nullptr;
    }
    // A data size of 0 gives an empty buffer, which ReadExactly accepts.
    std::vector<uint8_t> bytes(file.dataSize);
    if (!ReadExactly(*m_stream, bytes.data(), file.dataSize)) {
        return nullptr;
    }
    const std::string_view text(file.displayText.data(), file.displayText.size() - 1);
    // The bytes are unscrambled in place, with the entry's display text as the salt.
    ExamplesPackage::Scramble(bytes.data(), bytes.size(), text);
    // The reader owns the bytes, so it does not depend on the package stream or on this object
    // afterwards.
    return std::make_unique<ExampleProjectReader>(std::move(bytes));
}

} // namespace Qvk
