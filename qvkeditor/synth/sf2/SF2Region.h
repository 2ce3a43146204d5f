#pragma once

#include <cstdint>

// Envelope times of a region. delay, attack and release are seconds; hold and decay are seconds too, except
// that they stay in timecents while keynumToHold / keynumToDecay (timecents per key) are non-zero, because
// then the note's key decides them. sustain is a level from 0 to 1.
struct SF2EnvelopeParams {
    float delay = 0.0f;
    float attack = 0.0f;
    float hold = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
    float keynumToHold = 0.0f;
    float keynumToDecay = 0.0f;
};

// Loop modes of a region (SoundFont 2.04 sampleModes).
enum SF2LoopMode : int32_t {
    SF2LoopNone = 0,
    SF2LoopContinuous = 1,
    SF2LoopSustain = 2, // loops until the release, then plays on to the end
};

// One playable zone of a preset: the preset zone, the instrument zone and both global zones already
// resolved, clamped and converted. Voices use these values as they are.
struct SF2Region {
    int32_t loopMode = SF2LoopNone;
    uint32_t sampleRate = 0;                                // Hz
    uint8_t loKey = 0, hiKey = 127, loVel = 0, hiVel = 127; // inclusive ranges
    uint32_t group = 0;                                     // exclusive class, 0 for none
    // Positions in the bank's sample array, always within it: offset <= loopStart <= loopEnd < end <= the
    // sample count, and offset < end; a looping region has loopStart < loopEnd.
    // Playing starts at offset and stops at end; the loop runs from loopStart to loopEnd inclusive.
    uint32_t offset = 0, end = 0, loopStart = 0, loopEnd = 0;
    int32_t transpose = 0;    // semitones
    int32_t tune = 0;         // cents
    int32_t keyCenter = 0;    // key at which the sample plays at its own pitch
    int32_t keyTrack = 100;   // cents per key
    float attenuation = 0.0f; // dB, 0..144
    float pan = 0.0f;         // -0.5 left .. 0.5 right
    SF2EnvelopeParams ampEnv, modEnv;
    int32_t initialFilterQ = 0;                                            // centibels, 0..960
    int32_t initialFilterFc = 13500;                                       // absolute cents, 1500..13500
    int32_t modEnvToPitch = 0, modEnvToFilterFc = 0, modLfoToFilterFc = 0; // cents at full swing
    int32_t modLfoToVolume = 0;                                            // centibels at full swing
    float delayModLFO = 0.0f;                                              // seconds
    int32_t freqModLFO = 0;                                                // absolute cents
    int32_t modLfoToPitch = 0;                                             // cents
    float delayVibLFO = 0.0f;                                              // seconds
    int32_t freqVibLFO = 0;                                                // absolute cents
    int32_t vibLfoToPitch = 0;                                             // cents
};
