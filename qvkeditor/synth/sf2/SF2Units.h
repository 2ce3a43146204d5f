#pragma once

#include <cmath>

// Unit conversions of the SoundFont 2 engine (SoundFont 2.04 units).
namespace SF2Units {

// Timecents or cents to a factor.
inline double timecentsToFactor(double cents) {
    return std::exp2(cents / 1200.0);
}
// Absolute cents to Hz (cent 0 is 8.176 Hz, MIDI key 0).
inline double centsToHertz(double cents) {
    return 8.176 * std::exp2(cents / 1200.0);
}
inline float decibelsToGain(float db) {
    return db > -100.0f ? std::pow(10.0f, db * 0.05f) : 0.0f;
}
inline float gainToDecibels(float gain) {
    return gain <= 0.00001f ? -100.0f : 20.0f * std::log10(gain);
}

} // namespace SF2Units
