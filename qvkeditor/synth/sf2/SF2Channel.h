#pragma once

#include <cstdint>

// MIDI-like state of one engine channel, applied to every voice the channel starts. The system changes only
// presetIndex; the rest keeps its initial value but still enters the voice setup.
struct SF2Channel {
    uint16_t presetIndex = 0; // index into the bank's sorted presets
    uint16_t bank = 0;
    uint16_t pitchWheel = 8192; // 0..16383, 8192 centre
    uint16_t midiPan = 8192;
    uint16_t midiVolume = 16383;
    uint16_t midiExpression = 16383;
    uint16_t midiRPN = 0xFFFF;
    uint16_t midiData = 0;
    float panOffset = 0.0f;  // -0.5 .. 0.5, added to the region's pan
    float gainDB = 0.0f;     // dB added to every note
    float pitchRange = 2.0f; // semitones of full pitch-wheel swing
    float tuning = 0.0f;     // semitones
};

// The channels of one engine. Grows on demand and only shrinks when the engine is reset.
struct SF2ChannelTable {
    int32_t channelCount = 0;
    int32_t activeChannel = 0; // channel of the note-on in progress
    SF2Channel* channels = nullptr;
};
