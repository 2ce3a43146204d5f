#pragma once

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/synth/SoundFontRef.h"

#include <cstdint>

namespace Qvk {

class Editor;

// Reads a Standard MIDI File into the editor's open project: each MIDI track with notes becomes a project
// track (or all go into one merged track), MIDI programs can get channels of their own, tempo changes can
// become tempo markers, and the notes can be shifted to fit the instrument's range. The file is read
// completely before anything changes; every change to the project's content is then one command batch,
// undone in one step. The options are public; the import window sets them. UI thread only.
class MidiImporter {
public:
    explicit MidiImporter(Editor* editor_);
    MidiImporter(const MidiImporter&) = default;
    MidiImporter& operator=(const MidiImporter&) = default;

    // Code 0 on success; code 1 and a message when the file cannot be read (the project is then unchanged).
    Orv::SException execute();

    SoundFontRef soundFont;        // not used by the import
    Orv::U8String filePath;        // UTF-8
    bool overwrite = true;         // replace tracks and markers; the file's first tempo becomes the BPM
    int32_t customTranspose = 0;   // semitones, for transposeMode 0
    bool importTimeMarkers = true; // later tempo changes become tempo markers
    bool assignChannels = false;   // each MIDI program gets its own project channel
    bool mergeTracks = false;      // all notes go into one new track
    int32_t transposeMode = 2;     // 0 customTranspose, 1 cancel the instrument's transposition, 2 automatic
    int32_t appliedTranspose = 0;  // result: the shift the automatic mode chose, semitones
    int32_t movedNotes = 0;        // result: notes that lay past the last tick a project holds, moved or cut there
    int32_t clampedKeys = 0;       // result: notes the shift put outside keys 0-127, kept at key 0 or 127
    Editor* editor = nullptr;
};

} // namespace Qvk
