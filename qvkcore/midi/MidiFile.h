#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkcore/midi/HeaderChunk.h"
#include "qvkcore/midi/TrackChunk.h"

#include <cstdio>

namespace Qvk::Midi {

class ByteCursor;

// A Standard MIDI File in memory: the header and the tracks with their events, uninterpreted. Filled either
// by one read or by addTrack calls before a write. Owns its tracks; not copyable.
// Reading and writing use the per-thread running status (MidiMessage::lastStatus): one file at a time on
// each thread.
class MidiFile {
public:
    MidiFile();
    ~MidiFile();
    MidiFile(const MidiFile&) = delete;
    MidiFile& operator=(const MidiFile&) = delete;

    // Reads the file at path (UTF-8) and appends its tracks; use on a fresh object. False when the file
    // cannot be opened (the object is unchanged); true after a complete read. Malformed content throws a
    // ReadError text (const char*) after the file is closed; tracks completed before the fault stay here.
    bool read(const Orv::U8String& path);
    // Writes the header, every track and one 0x00 byte after the last track to path, creating or
    // truncating the file. Sets the header's track count. False when the file cannot be created, a write
    // fails or there are more tracks than the header can count (65535).
    bool write(const Orv::U8String& path);

    // The same on an open stream, from its current position (read throws like read above; reading needs
    // a seekable stream). The stream stays open.
    void readFrom(FILE* stream);
    bool writeTo(FILE* stream);
    // The same on bytes in memory (throws like read above).
    void readFrom(ByteCursor& cursor);

    // Appends track and takes ownership.
    void addTrack(TrackChunk* track);
    HeaderChunk* getHeader() { return &m_header; }
    const HeaderChunk* getHeader() const { return &m_header; }
    const Orv::SArray<TrackChunk*>& getTracks() const { return m_tracks; }

private:
    HeaderChunk m_header;
    Orv::SArray<TrackChunk*> m_tracks;
};

} // namespace Qvk::Midi
