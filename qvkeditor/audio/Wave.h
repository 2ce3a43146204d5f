#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

// A short sound held in memory, one float array per channel (such as the metronome click).
class Wave {
public:
    // No samples, 2 channels, 44100 Hz, length 0.
    Wave();
    Wave(const Wave&) = default;
    Wave(Wave&&) = default;
    Wave& operator=(const Wave&) = default;
    Wave& operator=(Wave&&) = default;
    ~Wave() = default;

    // Appends the channels of a WAV or AIFF file (UTF-8 path) and takes its channel count and rate. False
    // (the wave unchanged) when the file does not decode.
    bool load(const Orv::U8String& path);
    // Writes channel count, channel 0's length and the rate as a 16-bit WAV file.
    bool write(const Orv::U8String& path) const;

    // The sample of `channel` at `seconds`, interpolated linearly between the two neighbours; 0 past the
    // last sample and for a channel the wave lacks.
    float linearSample(unsigned short channel, double seconds) const;

    Orv::SArray<Orv::SArray<float>>& getData() { return m_channels; }
    const Orv::SArray<Orv::SArray<float>>& getData() const { return m_channels; }
    uint16_t getChannelCount() const { return m_channelCount; }
    uint32_t getSampleRate() const { return m_sampleRate; }
    // Seconds: samples of channel 0 / sample rate.
    double getLength() const { return m_length; }

private:
    Orv::SArray<Orv::SArray<float>> m_channels;
    uint16_t m_channelCount = 2;
    uint32_t m_sampleRate = 44100;
    double m_length = 0.0;
};

} // namespace Qvk
