#pragma once

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

class Editor;

// Writes the editor's open project as a Standard MIDI File (format 1, the project's PPQ as division): a
// conductor track with the tempo map, then one track per project track in id order, each on the MIDI
// channel of its project channel and opened by a Program Change for that channel's preset. Notes can be
// filtered by their issue flags and shifted by their channels' transposition. The options are public; the
// export window sets them. UI thread only.
class MidiExporter {
public:
    // One note boundary of a written track.
    struct KeyEvent {
        uint32_t type = 0;     // 0 note on, 1 note off
        uint8_t key = 0;       // MIDI key, transposed and clamped to 0-127
        float velocity = 0.0f; // 0.0 to 1.0
    };

    explicit MidiExporter(Editor* editor_);
    MidiExporter(const MidiExporter&) = default;
    MidiExporter& operator=(const MidiExporter&) = default;

    // Code 0 on success; code 1 and "file write failed!" when the file cannot be created or written (or
    // there is no open project).
    Orv::SException execute();

    Orv::U8String filePath;        // UTF-8
    float pizzicatoLength = 0.5f;  // sounding length of pizzicato notes, quarter notes
    bool applyTranspose = false;   // shift notes by their channel's actual transposition
    bool exportOutOfRange = false; // also notes the channel's range does not allow
    bool exportNearly = false;     // also notes too close to the previous note on their key
    bool exportOverlapped = false; // also overlapped notes
    Editor* editor = nullptr;

    // Microseconds per quarter note for `bpm`, rounded and kept inside what a Set Tempo event can hold
    // (1 to 0xFFFFFF): a BPM of 0, below 0 or not a number gives the slowest tempo.
    static int32_t TempoFromBpm(double bpm);
};

} // namespace Qvk
