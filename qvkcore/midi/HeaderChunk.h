#pragma once

#include <cstdint>
#include <cstdio>

namespace Qvk::Midi {

class ByteCursor;

// SMF 1.0 file formats.
enum class FileFormat : uint16_t {
    SingleTrack = 0,  // one track
    Simultaneous = 1, // tracks played together
    Independent = 2,  // independent single-track patterns
};

// The "MThd" chunk. Copies member by member.
class HeaderChunk {
public:
    FileFormat getFormat() const { return m_format; }
    void setFormat(FileFormat format) { m_format = format; }
    uint16_t getNTracks() const { return m_nTracks; }
    // The raw division word: ticks per quarter note when the top bit is clear, else an SMPTE division
    // (kept as it is, not interpreted).
    uint16_t getDivision() const { return m_division; }
    void setDivision(uint16_t division) { m_division = division; }

    // Reads a header chunk from the stream into header. Throws ReadError::NotMidiFile when the stream does not
    // start with a complete "MThd" chunk of at least 6 bytes, ReadError::UnknownFormat for a format above 2.
    // Header bytes beyond the 6 known ones are skipped, as SMF 1.0 asks.
    static void Deserialization(FILE* stream, HeaderChunk* header);
    static void Deserialization(ByteCursor& cursor, HeaderChunk* header);
    // Writes "MThd", the length 6, the format, the track count and the division. False on a write error.
    bool serialization(FILE* stream) const;

private:
    friend class MidiFile;

    uint32_t m_length = 6;
    FileFormat m_format = FileFormat::SingleTrack;
    uint16_t m_nTracks = 0;
    uint16_t m_division = 0;
};

} // namespace Qvk::Midi
