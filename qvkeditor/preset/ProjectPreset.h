#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

// One new-project preset: what a kind of project starts with. Plain data, copied by value. The defaults
// are those of a preset before its file is applied.
class ProjectPreset {
public:
    // The instrument settings of the preset.
    class InstrumentConfig {
    public:
        // Sustain, no transposition, 8 mm per quarter note, every key playable.
        InstrumentConfig();

        Orv::U8String timbreName;                 // sound-font name of the timbre; empty: none
        Orv::U8String drawingGenerator;           // class name of the drawing generator; empty: none
        int32_t timbrePresetIndex = 0;            // preset index in that sound font
        uint8_t noteTriggerMode = 2;              // ENoteTriggerMode: 1 Pizzicato, 2 Sustain
        int16_t transpose = 0;                    // semitones
        float unitLength = 8.0f;                  // millimetres per quarter note
        float noteEffectiveTriggerSpacing = 0.0f; // millimetres
        uint8_t range[128];                       // one per MIDI key: 1 playable, 0 not
    };

    Orv::U8String title;
    Orv::U8String id;
    InstrumentConfig instrument;
    int32_t initialTrackCount = 1;   // 0 to 64
    int32_t initialChannelCount = 1; // 0 to 16
};

} // namespace Qvk
