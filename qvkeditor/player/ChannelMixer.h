#pragma once

#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/util/PeakLevel.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvk {

class Channel;
class Editor;
class Project;
class Wave;

// Turns one block of the project into stereo samples: metronome clicks, every channel's synthesizer with
// mute, solo, the channel's effects, volume and pan, the main channel's effects, volume and pan, the
// master volume, peak meters and a protective limiter.
//
// Threads: render runs on the device thread under the player's and project's locks (or on the export
// thread); clicks are queued under the player's lock. The master volume may be set from any thread.
class ChannelMixer {
public:
    // project: the source of the channels (may be null: silence).
    ChannelMixer();
    ChannelMixer(const ChannelMixer&) = delete;
    ChannelMixer& operator=(const ChannelMixer&) = delete;
    ~ChannelMixer();

    // Adds one block of interleaved stereo into `out` (zeroed by the caller). frames: frames in the
    // block; sampleRate: Hz. True when any output sample was dangerous (above 6.0 in magnitude or NaN).
    bool render(Project* project, float* out, unsigned int frames, int sampleRate);

    // Starts a click of `wave` (not owned; must outlive the click) at `speed` times its rate. The voices
    // live in storage reserved up front (the device thread must not allocate); with MaxClicks sounding, a
    // further click is dropped.
    void queueClick(const Wave* wave, float speed);
    static constexpr size_t MaxClicks = 64;
    // Whether a click is still sounding. Under the player's lock.
    bool hasClicks() const { return !m_clicks.empty(); }
    // Scratch storage is reserved for blocks up to this many frames; larger blocks grow it once.
    static constexpr unsigned int ReservedBlockFrames = 64;

    PeakLevel& getPeakLeft() { return m_peakLeft; }
    PeakLevel& getPeakRight() { return m_peakRight; }
    float getMasterVolume() const { return m_masterVolume; }
    void setMasterVolume(float volume) { m_masterVolume = volume; }
    void setLimiterEnabled(bool enabled) { m_limiterEnabled = enabled; }

private:
    // Runs the enabled effects of `channel` over one block of interleaved stereo, each blended by its mix.
    void applyEffects(const Channel& channel, int sampleRate, float* buffer, unsigned int frames);

    struct ClickVoice {
        const Wave* wave = nullptr;
        float speed = 1.0f;
        double position = 0.0; // seconds
    };

    // The device raises these once per block; a meter takes them with exchange(0), without the lock.
    PeakLevel m_peakLeft{0.0f};
    PeakLevel m_peakRight{0.0f};
    std::vector<float> m_clickBuffer;
    std::vector<float> m_channelBuffer;
    std::vector<float> m_busBuffer;
    // One side each of a block for the effects, which take the two sides apart.
    std::vector<float> m_effectLeft;
    std::vector<float> m_effectRight;
    std::vector<ClickVoice> m_clicks;
    RelaxedAtomic<float> m_masterVolume = 1.0f; // UI sets; device reads and mutes a dangerous output
    bool m_limiterEnabled = true;               // set up before rendering, by the owner's thread
    Effect_Limiter m_limiter;
};

} // namespace Qvk
