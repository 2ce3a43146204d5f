#pragma once

#include "qvkeditor/effect/RbjBandShelf.h"

#include <cstdint>

namespace Qvk {

// Ten peaking bands in series (32 Hz to 16 kHz, one octave wide), each with its own gain in dB. Each side
// has its own filter states.
class EqualizerBank {
public:
    static constexpr int MaxBands = 31;

    struct Band {
        float hz = 0.0f;
        float bandwidth = 1.0f; // octaves
        float gain = 0.0f;      // dB
    };

    EqualizerBank();

    // band 0 to bandCount - 1; others are ignored.
    void setGain(int band, float gainDb);
    // 0 for a band outside 0 to 9.
    float getGain(int band) const;
    float getHz(int band) const;
    int getBandCount() const { return m_bandCount; }
    // Hz; the bands keep their gains.
    void setSampleRate(int sampleRate);
    void process(float& left, float& right);
    // Clears every filter's memory; the bands keep their settings.
    void clearState();

private:
    void setupBand(int band);

    int32_t m_sampleRate = 44100;
    int32_t m_bandCount = 10;
    Band m_bands[MaxBands];
    RbjBandShelf m_filters[MaxBands][2];
};

} // namespace Qvk
