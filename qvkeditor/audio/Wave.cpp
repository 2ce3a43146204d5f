/*
 * Moves sound data between the wave's per-channel float arrays and files through SampleFileCodec,
 * and reads samples at fractional times. load copies the codec's per-channel vectors and derives
 * the length from channel 0. write sizes the codec buffer from the channel count and channel 0's
 * length, then copies what fits. linearSample blends the two samples that lie around a time.
 */
#include "qvkeditor/audio/Wave.h"

#include "qvkeditor/audio/SampleFileCodec.h"

#include <cmath>

namespace Qvk {

Wave::Wave() = default;

bool Wave::load(const Orv::U8String& path) {
    SampleFileCodec codec;
    if (!codec.load(path)) {
        return false;
    }
    m_channelCount = static_cast<uint16_t>(codec.getChannelCount());
    m_sampleRate = codec.getSampleRate();
    for (const std::vector<float>& samples : codec.samples()) {
        Orv::SArray<float> channel;
        for (const float sample : samples) {
            channel.append(sample);
        }
        m_channels.append(channel);
    }
    // The length is channel 0's sample count over the rate, e.g. 22050 samples at 44100 Hz gives
    // 0.5 s; a rate of 0 gives 0.
    const double first = m_channels.empty() ? 0.0 : static_cast<double>(m_channels[0].size());
    m_length = m_sampleRate != 0 ? first / m_sampleRate : 0.0;
    return true;
}

bool Wave::write(const Orv::U8String& path) const {
    SampleFileCodec codec;
    const int frames = m_channels.empty() ? 0 : m_channels[0].size();
    codec.setBufferSize(m_channelCount, frames);
    // Only indices present both in the codec buffer and in the stored channel are copied.
    for (int c = 0; c < m_channelCount && c < m_channels.size(); ++c) {
        const Orv::SArray<float>& channel = m_channels[static_cast<unsigned int>(c)];
        for (int s = 0; s < frames && s < channel.size(); ++s) {
            codec.samples()[static_cast<size_t>(c)][static_cast<size_t>(s)] = channel[static_cast<unsigned int>(s)];
        }
    }
    codec.setSampleRate(m_sampleRate);
    return codec.save(path);
}

float Wave::linearSample(unsigned short channel, double seconds) const {
    // Written as a negated comparison, so a NaN time also returns 0.
    if (channel >= m_channels.size() || !(seconds >= 0.0)) {
        return 0.0f;
    }
    const Orv::SArray<float>& samples = m_channels[channel];
    // Example: position 10.25 gives upper 11, lower 10, weight 0.75, so the result is 0.75 of
    // sample 10 plus 0.25 of sample 11; a whole position gives weight 0 and the exact sample.
    const double position = static_cast<double>(m_sampleRate) * seconds;
    const double upperPosition = std::ceil(position);
    // Checking upper against the size also keeps lower in range, since lower never exceeds upper.
    if (!(upperPosition < static_cast<double>(samples.size()))) {
        return 0.0f;
    }
    const auto upper = static_cast<unsigned int>(upperPosition);
    const auto lower = static_cast<unsigned int>(std::floor(position));
    const auto weight = static_cast<float>(upperPosition - position);
    return samples[upper] + (samples[lower] - samples[upper]) * weight;
}

} // namespace Qvk
