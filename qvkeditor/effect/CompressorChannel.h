#pragma once

namespace Qvk {

// One side of the compressor: a soft-knee static curve in decibels, a one-pole attack/release smoother on
// the gain change and a make-up gain.
class CompressorChannel {
public:
    // sampleRate: Hz.
    void setSampleRate(float sampleRate);
    // Recomputes the smoother's coefficients, and with automatic make-up the make-up gain.
    void updateCoefficients();
    float process(float input);

    float inverseRate = 1.0f / 44100.0f;
    float attackSec = 0.01f;  // 0 or less: instant
    float releaseSec = 0.2f;  // 0 or less: instant
    float threshold = -10.0f; // dB
    float kneeWidth = 1.0f;   // dB; 0 is a hard knee
    float ratio = 10.0f;      // below 1 compresses nothing
    bool autoMakeup = false;
    float makeupGain = 0.0f; // dB
    float sampleRate = 44100.0f;
    float state = 0.0f; // smoothed gain change in dB, 0 or negative
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;

    CompressorChannel() { updateCoefficients(); }
};

} // namespace Qvk
