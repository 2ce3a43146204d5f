#pragma once

#include "qvkeditor/player/Sequencer.h"

#include <cstdint>
#include <memory>

namespace Qvk {

class ChannelMixer;
class Editor;

// The offline renderer of audio export: walks the whole project from tick 0 at a fixed sample rate,
// without device, metronome, loop or count-in. One renderer renders one project once.
//
// Threads: the export worker only; it takes no lock.
class ProductAudioRender : public Sequencer {
public:
    explicit ProductAudioRender(Editor* editor);
    ProductAudioRender(const ProductAudioRender&) = delete;
    ProductAudioRender& operator=(const ProductAudioRender&) = delete;
    ~ProductAudioRender() override;

    // Hz.
    void setFreq(int sampleRate) { m_sampleRate = sampleRate; }
    int getFreq() const { return m_sampleRate; }
    // Frames rendered so far.
    unsigned int getProgress() const { return m_progress; }
    // Silencing of flagged notes (with the non-vocalizable check on).
    void setSkipNearlyNotes(bool skip) { m_skipNearlyNotes = skip; }
    void setSkipOverlappedNotes(bool skip) { m_skipOverlappedNotes = skip; }
    // Starts again at tick 0 from silence: forgets the playing tracks and every channel's last active note,
    // stops every voice of the channels' synthesizers at once and clears their effects' memories (the main
    // channel's too), so that a render never carries what playback or an earlier render left sounding.
    // Takes the project's lock for the channels.
    void clear();
    // Adds `frames` frames of interleaved stereo into `out` (zeroed by the caller).
    void render(float* out, unsigned int frames);

protected:
    void onNoteOn(Channel* channel, MidiKey key, signed char duplicateId, float velocity, bool pizzicato) override;
    void onNoteOff(Channel* channel, MidiKey key, signed char duplicateId, bool force) override;
    void onNoteOffAll(Channel* channel) override;

private:
    int soundingKey(Channel* channel, MidiKey key) const;

    int32_t m_sampleRate = 44100;
    uint32_t m_progress = 0;
    double m_renderTick = 0.0;
    std::unique_ptr<ChannelMixer> m_mixer;
    uint32_t m_lastWholeTick = 0xFFFFFFFFu;
    TempoCursor m_tempoCursor;
};

} // namespace Qvk
