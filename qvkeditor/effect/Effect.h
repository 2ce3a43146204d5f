#pragma once

#include "orvcore/reflect/SReflect.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/util/PeakLevel.h"

#include <cstdint>
#include <mutex>

namespace Orv {
class SJson;
}

namespace Qvk {

class Channel;

// Base of a channel's effects: the enabled flag, the dry/wet mix the mixer applies, the stream rate the
// effect is set up for, the owning channel and four peak meters. Effects are created by class name, held
// by pointer in their channel's effect list and process one stereo frame at a time.
//
// Threads: process and setSampleFreq run on the audio thread (or the export worker); the setters run on
// the UI thread. The mixer holds lockParameters() while it runs an effect over a block, and every setter
// takes it too, so a change lands between two blocks, never inside one, and never while the audio thread
// reads the state a setter rebuilds.
class Effect : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Effect);

public:
    // Enabled, mix 1.0, 44100 Hz, meters 0, no channel.
    Effect() = default;
    // Copies every field, the channel link included (not the lock).
    Effect(const Effect& other);
    Effect& operator=(const Effect& other);
    ~Effect() override = default;

    // Processes `frames` samples of each side in place (the mixer passes one frame). Base: nothing.
    virtual void process(float* left, float* right, int frames);
    // The name on the channel strip's effect list.
    virtual Orv::U8String getDisplayName() const;
    // Sets the four meters to 0.
    virtual void clearVoltageVisualization();
    // Forgets everything the effect has heard (delay lines, filter memories, envelopes, modulation phases):
    // from here it sounds as a new effect with the same parameters would. The parameters and the rate stay.
    // Called with the block lock held. Base: nothing.
    virtual void resetState();
    // True when the settings risk excessive loudness. Base: false.
    virtual bool volumeSafetyCheck() const { return false; }
    // Applies each parameter key present in `json` as its setter does (marking the project modified);
    // absent keys leave the parameter. Base: nothing.
    virtual void loadParameters(Orv::SJson* json);
    // Adds one JSON number per parameter. Base: nothing.
    virtual void saveParameters(Orv::SJson* json);

    // Stores the stream's rate (Hz); a rate that differs from the one the state was built for rebuilds it.
    void setSampleFreq(int sampleFreq);
    int getSampleFreq() const { return m_sampleFreq; }

    bool isEnabled() const { return m_enabled; }
    // Marks the project modified, then stores.
    void setEnabled(bool enabled);
    // Dry/wet share, 0 dry only to 1 processed only.
    float getMix() const { return m_mix; }
    // Stores, then marks the project modified.
    void setMix(float mix);

    Channel* getChannel() const { return m_channel; }
    // Set by the channel that takes or releases the effect.
    void setChannel(Channel* channel) { m_channel = channel; }
    // Marks the project of the effect's channel modified, when there is one.
    void markModified();

    // The block lock: the mixer holds it while it processes a block; setters hold it while they change
    // parameters. Not recursive: never call a setter while holding it.
    [[nodiscard]] std::unique_lock<std::mutex> lockParameters() const {
        return std::unique_lock<std::mutex>(m_parameterMutex);
    }

    // Peak meters: the largest absolute input and output samples since the last clearing. The audio thread
    // raises them once per block; a meter on the UI thread takes them with exchange(0), without a lock.
    float getInputVoltageLeft() const { return m_inputVoltageLeft.load(std::memory_order_relaxed); }
    float getInputVoltageRight() const { return m_inputVoltageRight.load(std::memory_order_relaxed); }
    float getOutputVoltageLeft() const { return m_outputVoltageLeft.load(std::memory_order_relaxed); }
    float getOutputVoltageRight() const { return m_outputVoltageRight.load(std::memory_order_relaxed); }
    PeakLevel& getInputPeakLeft() { return m_inputVoltageLeft; }
    PeakLevel& getInputPeakRight() { return m_inputVoltageRight; }
    PeakLevel& getOutputPeakLeft() { return m_outputVoltageLeft; }
    PeakLevel& getOutputPeakRight() { return m_outputVoltageRight; }

protected:
    // Rebuilds the rate-dependent state for `sampleFreq` Hz. Base: nothing.
    virtual void onSampleFreqChanged(int sampleFreq);

    // Raise the meters to the largest absolute samples of `frames` samples of each side.
    void raiseInputVoltage(const float* left, const float* right, int frames);
    void raiseOutputVoltage(const float* left, const float* right, int frames);

    // The number stored under `key` in an object node; false when the key is absent or not a value.
    static bool ReadFloat(Orv::SJson* json, const char* key, float& value);
    // Adds `value` under `key` to an object node.
    static void WriteFloat(Orv::SJson* json, const char* key, float value);

private:
    PeakLevel m_inputVoltageLeft{0.0f};
    PeakLevel m_inputVoltageRight{0.0f};
    PeakLevel m_outputVoltageLeft{0.0f};
    PeakLevel m_outputVoltageRight{0.0f};
    bool m_enabled = true;
    float m_mix = 1.0f;
    int32_t m_sampleFreq = 44100;
    int32_t m_appliedSampleFreq = 44100;
    Channel* m_channel = nullptr;
    mutable std::mutex m_parameterMutex;
};

} // namespace Qvk
