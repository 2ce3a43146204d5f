/*
 * Reads and writes the "MThd" chunk. The stream form copies the rest of the stream into a cursor
 * and parses it, and on leaving scope puts the stream after the bytes the parse consumed.
 */
#include "qvkcore/midi/HeaderChunk.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/midi/Util.h"

#include <cstring>

namespace Qvk::Midi {

void HeaderChunk::Deserialization(FILE* stream, HeaderChunk* header) {
    ByteCursor cursor = ByteCursor::RestOfStream(stream, ReadError::NotMidiFile);
    // This is declared after cursor so it is destroyed first, while the cursor it reads consumed()
    // from is still alive.
    const StreamAdvance advance(stream, cursor);
    Deserialization(cursor, header);
}

void HeaderChunk::Deserialization(ByteCursor& cursor, HeaderChunk* header) {
    if (header == nullptr) {
        return;
    }
    uint8_t id[4];
    ByteCursor chunkHead = cursor.window(8, ReadError::NotMidiFile);
    chunkHead.read(id, sizeof id);
    if (std::memcmp(id, "MThd", 4) != 0) {
        throw ReadError::NotMidiFile;
    }
    const uint32_t length = chunkHead.read32();
    if (length < 6) {
        throw ReadError::NotMidiFile;
    }
    // The parent moves past all length bytes here, so a header longer than 6 bytes still leaves
    // the cursor at the next chunk. A length beyond the input throws NotMidiFile.
    ByteCursor body = cursor.window(length, ReadError::NotMidiFile);
    const uint16_t format = body.read16();
    if (format > 2) {
        throw ReadError::UnknownFormat;
    }
    header->m_length = length;
    header->m_format = static_cast<FileFormat>(format);
    header->m_nTracks = body.read16();
    header->m_division = body.read16();
    body.skip(body.left());
}

bool HeaderChunk::serialization(FILE* stream) const {
    if (stream == nullptr) {
        return false;
    }
    bool ok = std::fwrite("MThd", 1, 4, stream) == 4;
    // The length is always 6, not m_length, since only the three known words are written. ok comes
    // last in each && so a failed write does not skip the later ones.
    ok = Util::Write32(stream, 6) && ok;
    ok = Util::Write16(stream, static_cast<uint16_t>(m_format)) && ok;
    ok = Util::Write16(stream, m_nTracks) && ok;
    ok = Util::Write16(stream, m_division) && ok;
    return ok;
}

} // namespace Qvk::Midi
