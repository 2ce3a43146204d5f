#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/files/ProjectFile.h"

#include <cstdint>

namespace Orv {
class SException;
class SReadStream;
class SWriteStream;
} // namespace Orv

namespace Qvk {

// The old text project format (extension "viza"): notes of a 30-note paper-strip music box in numbered
// tracks. The whole text is one line without terminator:
//   notes "index,time,track" separated by "#", then "&N*", then the track numbers separated by ",".
// Times count eighths of a quarter note at the project's tempo scale. One thread at a time.
class VizaProjectFile : public ProjectFile {
public:
    enum ErrorCode : short {
        ErrorBadNote = 1,      // a note with fewer than two values
        ErrorMissingTrack = 2, // a note names a track that the trailer does not list
        ErrorWrite = 7,        // the stream did not take every byte
    };

    struct Track {
        struct Note {
            uint8_t keyIndex = 0; // 0 (highest key of the box) to 29 (lowest); other values name no key
            float time = 0.0f;    // eighths of a quarter note

            // The MIDI key of the index; 0 for an index above 29.
            int8_t getMidiKey() const;
            // Stores the index of `key` when it is one of the box's 30 keys; otherwise false, note unchanged.
            bool setMidiKey(int8_t key);
        };

        Orv::SArray<Note> notes;
        int32_t number = 0;
    };

    VizaProjectFile() = default;
    ~VizaProjectFile() override = default;

    // Parses the rest of the stream. False at the first bad note, with the error in `exception` (or the log);
    // notes read before stay.
    bool read(Orv::SReadStream* stream, Orv::SException* exception);
    // Writes the text. False when the stream does not take it all (error code 7).
    bool write(Orv::SWriteStream* stream, Orv::SException* exception = nullptr) const;

    Orv::SArray<Track> tracks;
};

} // namespace Qvk
