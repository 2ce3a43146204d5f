#include "qvkcore/midi/MidiFile.h"

#include "qvkcore/midi/ByteCursor.h"
#include "qvkcore/midi/ReadError.h"
#include "qvkcore/platform/PlatformFile.h"

#include <memory>
#include <vector>

namespace Qvk::Midi {

MidiFile::MidiFile() = default;

MidiFile::~MidiFile() {
    for (TrackChunk* track : m_tracks) {
        delete track;
    }
}

bool MidiFile::read(const Orv::U8String& path) {
    // The whole file first, then parsing from memory: no stream call per byte. The tracks keep their events
    // as these bytes, so the file is in memory once.
    const PlatformFile::Content content = PlatformFile::ReadWhole(path);
    if (content.owner == nullptr) {
        return false;
    }
    ByteCursor cursor(content.data, content.size, content.owner, ReadError::NotMidiFile);
    readFrom(cursor);
    return true;
}

void MidiFile::readFrom(FILE* stream) {
    ByteCursor cursor = ByteCursor::RestOfStream(stream, ReadError::NotMidiFile);
    const StreamAdvance advance(stream, cursor);
    readFrom(cursor);
}

void MidiFile::readFrom(ByteCursor& cursor) {
    HeaderChunk::Deserialization(cursor, &m_header);
    // Bytes after the last counted track (such as the 0x00 this writer adds) are not read.
    for (uint16_t i = 0; i < m_header.getNTracks(); ++i) {
        addTrack(TrackChunk::Deserialization(cursor));
    }
}

bool MidiFile::write(const Orv::U8String& path) {
    FILE* stream = PlatformFile::Open(path, "wb");
    if (stream == nullptr) {
        return false;
    }
    bool ok = writeTo(stream);
    // A full disk may only show when the buffered bytes are flushed.
    ok = std::fclose(stream) == 0 && ok;
    return ok;
}

bool MidiFile::writeTo(FILE* stream) {
    if (stream == nullptr) {
        return false;
    }
    int trackCount = 0;
    for (const TrackChunk* track : m_tracks) {
        trackCount += track != nullptr ? 1 : 0;
    }
    if (trackCount > UINT16_MAX) {
        return false;
    }
    m_header.m_nTracks = static_cast<uint16_t>(trackCount);
    m_header.m_length = 6;
    bool ok = m_header.serialization(stream);
    for (const TrackChunk* track : m_tracks) {
        if (track != nullptr) {
            ok = track->serialization(stream) && ok;
        }
    }
    ok = std::fputc(0x00, stream) != EOF && ok;
    return ok;
}

void MidiFile::addTrack(TrackChunk* track) {
    m_tracks.append(track);
}

} // namespace Qvk::Midi
