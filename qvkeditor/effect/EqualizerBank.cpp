/*
 * Sets up ten peaking filters for each side at octave steps from 32 Hz and runs a stereo frame
 * through all of them in series. The band settings are the single source for the filter
 * coefficients: setGain and setSampleRate change a setting and then call setupBand to recompute
 * that band's left and right filters, and the filters' sample memories are kept.
 */
#include "qvkeditor/effect/EqualizerBank.h"

namespace Qvk {

EqualizerBank::EqualizerBank() {
    constexpr float Frequencies[10] = {32, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (int band = 0; band < 10; ++band) {
        m_bands[band].hz = Frequencies[band];
        // Bandwidth stays 1 octave and gain 0 dB, which gives amplitude 1, so b1 equals a1 and b2
        // equals a2: each filter starts out flat.
        setupBand(band);
    }
}

void EqualizerBank::setupBand(int band) {
    const Band& settings = m_bands[band];
    // The peak sits at half the band's table frequency, as the existing projects' settings were tuned.
    for (RbjBandShelf& filter : m_filters[band]) {
        // Both sides get the same coefficients. setup keeps each filter's past samples, so a gain
        // change while audio runs does not restart the filters.
        filter.setup(m_sampleRate, settings.hz * 0.5, settings.gain, settings.bandwidth);
    }
}

void EqualizerBank::setGain(int band, float gainDb) {
    if (band < 0 || band >= m_bandCount) {
        return;
    }
    m_bands[band].gain = gainDb;
    setupBand(band);
}

float EqualizerBank::getGain(int band) const {
    return band >= 0 && band < 10 ? m_bands[band].gain : 0.0f;
}

float EqualizerBank::getHz(int band) const {
    return band >= 0 && band < 10 ? m_bands[band].hz : 0.0f;
}

void EqualizerBank::setSampleRate(int sampleRate) {
    m_sampleRate = sampleRate;
    for (int band = 0; band < 10; ++band) {
        setupBand(band);
    }
}

void EqualizerBank::clearState() {
    for (auto& sides : m_filters) {
        for (RbjBandShelf& filter : sides) {
            filter.reset();
        }
    }
}

void EqualizerBank::process(float& left, float& right) {
    double l = left;
    double r = right;
    // The output of band n feeds band n + 1. Working in double across all ten stages rounds to
    // float only once, at the end.
    for (int band = 0; band < m_bandCount; ++band) {
        l = m_filters[band][0].filter(l);
        r = m_filters[band][1].filter(r);
    }
    left = static_cast<float>(l);
    right = static_cast<float>(r);
}

} // namespace Qvk
