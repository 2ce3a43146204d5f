/*
 * Samples frames per second while playing: addFrame adds up playing time, and once it passes the
 * interval it stores one sample taken from the frame that crossed it; getAverage averages the
 * stored samples.
 */
#include "app/services/FrameRateSampler.h"

#include <cmath>

namespace Qvk {

void FrameRateSampler::addFrame(float delta, bool playing) {
    // The negated test also rejects a NaN delta.
    if (!playing || !(delta > 0.0f)) {
        return;
    }
    m_sampling_time += delta;
    // At 60 fps each delta is about 0.0167 s, so roughly 180 frames pass before a sample of about
    // 60 is taken; the time over the interval is dropped, not carried.
    if (m_sampling_time > SampleInterval) {
        // Once the array is full, timing continues but no more samples are kept.
        if (m_samples.size() < MaxSamples) {
            m_samples.append(1.0f / delta);
        }
        m_sampling_time = 0.0f;
    }
}

int FrameRateSampler::getAverage() const {
    if (m_samples.size() == 0) {
        return 0;
    }
    // The sum is kept in double before dividing.
    double sum = 0.0;
    for (int i = 0; i < m_samples.size(); ++i) {
        sum += m_samples[i];
    }
    return static_cast<int>(std::lround(sum / m_samples.size()));
}

} // namespace Qvk
