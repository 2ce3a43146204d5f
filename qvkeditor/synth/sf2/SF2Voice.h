#pragma once

#include "qvkeditor/synth/sf2/SF2Region.h"

#include <cstdint>

struct SF2Synth;

enum SF2Segment : uint16_t {
    SF2SegmentNone = 0,
    SF2SegmentDelay = 1,
    SF2SegmentAttack = 2,
    SF2SegmentHold = 3,
    SF2SegmentDecay = 4,
    SF2SegmentSustain = 5,
    SF2SegmentRelease = 6,
    SF2SegmentDone = 7,
};

// Whether the processor runs AVX instructions: the renderer's wide paths are built for it and chosen at run time
// (SF2Synth::widePaths). They give the same values as the portable ones.
bool SF2ProcessorHasAvx();

// The last result of a pure conversion, so that a block recomputes it only when its input has changed (most
// blocks of a note repeat the pitch, the gain and the filter cut-off of the one before).
template <typename T> struct SF2Memo {
    T input{};
    T output{};
    bool valid = false;

    template <typename F> T operator()(T value, F convert) {
        if (!valid || value != input) {
            input = value;
            output = convert(value);
            valid = true;
        }
        return output;
    }
};

// A DAHDSR envelope run at control rate: stepped once per block of samples.
struct SF2Envelope {
    float level = 0.0f;
    float slope = 0.0f; // per sample: a factor when exponential, else an increment
    int32_t samplesUntilNextSegment = 0;
    uint16_t segment = SF2SegmentNone;
    uint16_t midiVelocity = 0; // 0..127
    SF2EnvelopeParams parameters;
    bool segmentIsExponential = false;
    bool isAmpEnv = false;
    SF2Memo<float> blockFactor; // slope -> slope^BlockFrames of an exponential segment

    // Copies params, resolves the key-dependent hold and decay and enters the first segment.
    // key: MIDI key; rate: output rate in Hz.
    void setup(const SF2EnvelopeParams& params, int key, int velocity, bool isAmp, float rate);
    // Ends the segment just finished (`from`) and enters the next one that lasts at least one sample.
    void nextSegment(uint16_t from, float rate);
    // Advances the envelope by count samples.
    void process(int count, float rate);
};

// Two-pole resonant low-pass (RBJ cookbook) whose coefficients are updated at control rate.
struct SF2Lowpass {
    double QInv = 0.0, a0 = 0.0, a1 = 0.0, b1 = 0.0, b2 = 0.0, z1 = 0.0, z2 = 0.0;
    bool active = false;
    SF2Memo<double> tangent; // fc -> tan(pi fc)

    // fc: cut-off as a fraction of the output rate (0 .. 0.5).
    void setup(double fc);

    // Filters frames values in place for each of count voices (filters[j] runs over data[j]). The voices'
    // recursions are independent, so running several in one loop lets the processor overlap them instead of
    // waiting on one filter's feedback from sample to sample.
    // wide: take the AVX path (only where SF2ProcessorHasAvx()).
    static void processVoices(SF2Lowpass* const* filters, float* const* data, int count, int frames, bool wide);
};

// Triangle LFO from -1 to 1, run at control rate.
struct SF2Lfo {
    int32_t samplesUntil = 0; // delay left, in samples
    float level = 0.0f;       // -1 .. 1
    float delta = 0.0f;       // change per sample

    // delaySeconds: start delay; freqCents: absolute cents; rate: output rate in Hz.
    void setup(float delaySeconds, int32_t freqCents, float rate);
    void process(int count);
};

// One sounding region. playingPreset -1 marks a free voice.
struct SF2Voice {
    int32_t playingPreset = -1;
    int32_t playingKey = 0;
    int32_t playingChannel = -1;
    const SF2Region* region = nullptr;
    double pitchInputTimecents = 0.0;
    double pitchOutputFactor = 0.0;
    double sourceSamplePosition = 0.0;
    float noteGainDB = 0.0f;
    float panFactorLeft = 0.0f;
    float panFactorRight = 0.0f;
    uint32_t playIndex = 0;
    uint32_t loopStart = 0; // the voice loops while loopStart < loopEnd
    uint32_t loopEnd = 0;
    SF2Envelope ampEnv;
    SF2Envelope modEnv;
    SF2Lowpass lowpass;
    SF2Lfo modLfo;
    SF2Lfo vibLfo;
    SF2Memo<double> pitchFactor; // cents -> 2^(cents / 1200)
    SF2Memo<double> cutoffHertz; // absolute cents -> Hz
    SF2Memo<float> gainFactor;   // dB -> gain

    // Sets pitchInputTimecents and pitchOutputFactor for the playing key. pitchShift: semitones.
    void calcPitchRatio(float pitchShift, float rate);
    // Lets the note go: both envelopes enter their release; a sustain loop plays on to the sample's end.
    void end(float rate);
    // Releases within 0.01 s.
    void endQuick(float rate);
    void kill() { playingPreset = -1; }

    static constexpr int BlockFrames = 64; // control-rate period: modulation is updated once per block

    // One block of this voice: steps the modulation, the gain, the envelopes and the LFOs once, then writes the
    // interpolated sample values, not yet filtered, to raw. Returns how many values it wrote: fewer than frames
    // when the sample ends. The voice is killed after a block in which its sample or its volume envelope ends.
    // frames: 1..BlockFrames. gainLeft, gainRight: the block's gain per side. The filter (lowpass, when active)
    // and the mix into the output are left to the caller. wide: interpolate on the AVX path (only where
    // SF2ProcessorHasAvx()). Audio thread: no allocation, locking or logging.
    int renderRaw(const float* samples, float rate, int frames, float* raw, float& gainLeft, float& gainRight,
                  bool wide);
};
