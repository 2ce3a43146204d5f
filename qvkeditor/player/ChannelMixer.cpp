/*
 * Mixes one block of the project. Click voices are summed into a click buffer. Each channel's
 * synthesizer renders into a channel buffer, which, unless the channel is muted or left out by an
 * active solo, passes through the channel's effects, pan and volume and is summed into the bus.
 * The clicks join the bus, which then passes through the main channel's effects, pan and volume
 * and the master volume, and is added into the caller's buffer before the limiter runs over it.
 * Scratch buffers are reused, so a block no larger than they are allocates nothing on the device
 * thread. Peak levels are only ever raised here.
 */
#include "qvkeditor/player/ChannelMixer.h"

#include "qvkeditor/audio/Wave.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <algorithm>
#include <cmath>

namespace Qvk {

// Effect by effect over the whole block is the same as frame by frame (each effect only sees its own input
// stream), costs one virtual call per effect and block, and lets each effect hold its parameter lock for the
// whole block, so a change from the user interface lands between blocks.
void ChannelMixer::applyEffects(const Channel& channel, int sampleRate, float* buffer, unsigned int frames) {
    // Both arrays hold at least `frames` floats: the constructor sizes them for
    // ReservedBlockFrames and render grows them for larger blocks before any effect runs.
    float* const left = m_effectLeft.data();
    float* const right = m_effectRight.data();
    for (Effect* const effect : channel.getEffects()) {
        // The lock is taken before the enabled flag is read, so enabling, disabling and parameter
        // changes all land between blocks.
        const auto guard = effect->lockParameters();
        if (!effect->isEnabled()) {
            continue;
        }
        // Set on every block, so a stream reopened at another rate reaches each effect before it
        // processes.
        effect->setSampleFreq(sampleRate);
        for (unsigned int i = 0; i < frames; ++i) {
            left[i] = buffer[2 * i];
            right[i] = buffer[2 * i + 1];
        }
        effect->process(left, right, static_cast<int>(frames));
        const float mix = effect->getMix();
        // Blends dry towards wet by the effect's mix: with mix 0.25, dry 1.0 and wet 0.0, the
        // result is 1.0 + (0.0 - 1.0) * 0.25 = 0.75. Mix 0 keeps the dry signal and mix 1 keeps
        // only the wet one.
        for (unsigned int i = 0; i < frames; ++i) {
            float& dryLeft = buffer[2 * i];
            float& dryRight = buffer[2 * i + 1];
            dryLeft += (left[i] - dryLeft) * mix;
            dryRight += (right[i] - dryRight) * mix;
        }
    }
}

ChannelMixer::ChannelMixer() {
    m_limiter.setCeiling(0.0f);
    m_limiter.setThreshold(5.0f);
    // With capacity for MaxClicks voices reserved and queueClick refusing more, push_back does not
    // reallocate on the device thread.
    m_clicks.reserve(MaxClicks);
    const size_t floats = static_cast<size_t>(ReservedBlockFrames) * 2;
    m_clickBuffer.assign(floats, 0.0f);
    m_channelBuffer.assign(floats, 0.0f);
    m_busBuffer.assign(floats, 0.0f);
    m_effectLeft.assign(ReservedBlockFrames, 0.0f);
    m_effectRight.assign(ReservedBlockFrames, 0.0f);
}

ChannelMixer::~ChannelMixer() = default;

void ChannelMixer::queueClick(const Wave* wave, float speed) {
    if (m_clicks.size() >= MaxClicks) {
        return;
    }
    // The voice starts at the wave's beginning; render advances it by one sample period per frame.
    m_clicks.push_back({wave, speed, 0.0});
}

// The five scratch buffers grow together and only when a block has more frames than they hold;
// after that, same-size or smaller blocks reuse them.
bool ChannelMixer::render(Project* project, float* out, unsigned int frames, int sampleRate) {
    const size_t floats = static_cast<size_t>(frames) * 2;
    if (m_clickBuffer.size() < floats) {
        m_clickBuffer.assign(floats, 0.0f);
        m_channelBuffer.assign(floats, 0.0f);
        m_busBuffer.assign(floats, 0.0f);
        m_effectLeft.assign(frames, 0.0f);
        m_effectRight.assign(frames, 0.0f);
    }
    // The click and bus buffers are cleared in full, while the channel buffer is cleared per
    // channel, for only this block's floats.
    std::fill(m_clickBuffer.begin(), m_clickBuffer.end(), 0.0f);
    std::fill(m_busBuffer.begin(), m_busBuffer.end(), 0.0f);

    // One frame's duration in seconds: at 48000 Hz, 1/48000. A non-positive rate gives 0, and no
    // voice moves.
    const double step = sampleRate > 0 ? 1.0 / sampleRate : 0.0;
    for (unsigned int i = 0; i < frames; ++i) {
        // Erasing shifts the next voice into slot v, so v advances only when the voice stays.
        // Erasing within reserved capacity does not allocate.
        for (size_t v = 0; v < m_clicks.size();) {
            ClickVoice& voice = m_clicks[v];
            if (voice.position > voice.wave->getLength()) {
                m_clicks.erase(m_clicks.begin() + static_cast<std::ptrdiff_t>(v));
                continue;
            }
            // The speed scales the read position: at speed 1.15 and 0.1 s into the click, the wave
            // is read at 0.115 s, so the click plays faster and higher.
            const double seconds = static_cast<double>(voice.speed) * voice.position;
            m_clickBuffer[2 * i] += voice.wave->linearSample(0, seconds);
            m_clickBuffer[2 * i + 1] += voice.wave->linearSample(1, seconds);
            voice.position += step;
            ++v;
        }
    }

    // Without a project nothing is added to `out`, yet the click voices above have still advanced
    // by this block.
    if (project == nullptr) {
        return false;
    }

    bool soloActive = false;
    // A first pass over the channels finds out whether any channel is soloed before the second
    // pass decides which channels are heard.
    project->forEachChannel([&soloActive](const Channel* channel) { soloActive = soloActive || channel->isSolo(); });
    project->forEachChannel([&](Channel* const channel) {
        std::fill(m_channelBuffer.begin(), m_channelBuffer.begin() + static_cast<std::ptrdiff_t>(floats), 0.0f);
        // Each synthesizer renders its block before the mute and solo check, so the voices of a
        // silenced channel keep moving in time with the others.
        channel->getSynthesizer().setSampleRare(sampleRate);
        channel->getSynthesizer().render(m_channelBuffer.data(), static_cast<int>(frames));
        if (channel->isMute() || (soloActive && !channel->isSolo())) {
            return;
        }
        const float pan = channel->getPan();
        // Equal at the centre, one side fading towards the edges: pan 0.5 gives 1 and 1, pan 0.25
        // gives left min(1.5, 1) = 1 and right 0.5, and pan 0 gives left 1 and right 0.
        const float leftGain = std::min(2.0f * (1.0f - pan), 1.0f);
        const float rightGain = std::min(2.0f * pan, 1.0f);
        const float volume = channel->getVolume();
        Channel::RealtimeInfo& levels = channel->getRealtimeInfo();
        // The effects act before pan and volume, and the meter levels below measure the signal
        // after all three.
        applyEffects(*channel, sampleRate, m_channelBuffer.data(), frames);
        for (unsigned int i = 0; i < frames; ++i) {
            const float left = m_channelBuffer[2 * i];
            const float right = m_channelBuffer[2 * i + 1];
            const float outLeft = leftGain * left * volume;
            const float outRight = rightGain * right * volume;
            levels.left = std::max(levels.left, std::fabs(outLeft));
            levels.right = std::max(levels.right, std::fabs(outRight));
            m_busBuffer[2 * i] += outLeft;
            m_busBuffer[2 * i + 1] += outRight;
        }
    });

    // Without a main channel the bus passes at unity volume and centre pan, and no main meter is
    // raised.
    Channel* const main = project->getMainChannel();
    const float mainVolume = main != nullptr ? main->getVolume() : 1.0f;
    const float mainPan = main != nullptr ? main->getPan() : 0.5f;
    // With mainSilent set, the bus is not applied: only zeros are added for the block.
    const bool mainSilent = main != nullptr && (main->isMute() || main->isSolo());
    // The clicks bypass the channels but pass through the main channel.
    for (size_t i = 0; i < floats; ++i) {
        m_busBuffer[i] += m_clickBuffer[i];
    }
    if (!mainSilent && main != nullptr) {
        applyEffects(*main, sampleRate, m_busBuffer.data(), frames);
    }
    bool dangerous = false;
    const float masterVolume = m_masterVolume; // once per block: the UI may change it meanwhile
    // Held over the output loop and the limiter pass, so limiter settings cannot change partway
    // through a block.
    const auto limiterGuard = m_limiter.lockParameters();
    for (unsigned int i = 0; i < frames; ++i) {
        const float left = m_busBuffer[2 * i];
        const float right = m_busBuffer[2 * i + 1];
        float outLeft = 0.0f;
        float outRight = 0.0f;
        if (!mainSilent) {
            // The main channel's pan follows the same law as the channels' pan above, applied
            // after its volume.
            const float l = std::min(2.0f * (1.0f - mainPan), 1.0f) * (left * mainVolume);
            const float r = std::min(2.0f * mainPan, 1.0f) * (right * mainVolume);
            if (main != nullptr) {
                Channel::RealtimeInfo& levels = main->getRealtimeInfo();
                levels.left = std::max(levels.left, std::fabs(l));
                levels.right = std::max(levels.right, std::fabs(r));
            }
            m_peakLeft = std::max(m_peakLeft, std::fabs(l));
            m_peakRight = std::max(m_peakRight, std::fabs(r));
            outLeft = masterVolume * l;
            outRight = masterVolume * r;
        }
        float* const sample = out + 2 * static_cast<size_t>(i);
        // A master volume of exactly 0 overwrites the caller's samples with zeros instead of
        // adding to them, which mutes the whole output; audioTick sets this value when the output
        // turns dangerous.
        if (masterVolume == 0.0f) {
            sample[0] = 0.0f;
            sample[1] = 0.0f;
        } else {
            sample[0] += outLeft;
            sample[1] += outRight;
        }
        // The test runs on the summed output before the limiter, so a caller can react to a
        // runaway signal even though the limiter may have tamed it.
        if (std::fabs(sample[0]) > 6.0f || std::fabs(sample[1]) > 6.0f || std::isnan(sample[0]) ||
            std::isnan(sample[1])) {
            dangerous = true;
        }
    }
    // The limiter sees the whole interleaved output, including anything the caller had already
    // placed in `out`, split into the two side buffers it processes.
    if (m_limiterEnabled) {
        float* const left = m_effectLeft.data();
        float* const right = m_effectRight.data();
        for (unsigned int i = 0; i < frames; ++i) {
            left[i] = out[2 * i];
            right[i] = out[2 * i + 1];
        }
        m_limiter.process(left, right, static_cast<int>(frames));
        for (unsigned int i = 0; i < frames; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    }
    return dangerous;
}

} // namespace Qvk
