#pragma once

#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/synth/SoundFont.h"
#include "qvkeditor/synth/SoundFontRef.h"

#include <memory>

struct SF2Synth;

namespace Qvk {

// A channel's synthesizer: plays one preset of one sound font on engine channels 0 to 15 (a note's
// duplicate layer picks the engine channel), and adds the pizzicato trigger mode. Silent while no living
// font is linked. No lock: callers serialise (the player's and project's locks, or the export thread).
class Synthesizer {
public:
    // Unlinked, pizzicato mode off, engine channel 0 present.
    Synthesizer();
    // The copy shares the font and takes the preset indexes of the 16 channels; no note sounds in it.
    Synthesizer(const Synthesizer& other);
    Synthesizer& operator=(const Synthesizer& other);
    ~Synthesizer();

    // Renders with `soundFont` (an empty or expired reference unlinks); every sounding note stops, the
    // channels keep their preset indexes.
    void linkSoundFont(const SoundFontRef& soundFont);
    SoundFontRef& getSoundFont() { return m_soundFont; }

    // channel: 0 to 15; presetIndex: an index into the font's sorted presets (SoundFont::Preset::getId).
    void setPresetIndex(signed char channel, int presetIndex);
    // 0 when no font is linked or the channel does not exist.
    int getPresetIndex(signed char channel) const;
    // The linked font's preset at the channel's index; an empty preset when there is none.
    SoundFont::Preset getPreset(signed char channel) const;

    // velocity 0 to 1. In pizzicato mode the same key is released first.
    void noteOn(const MidiKey& key, signed char channel, float velocity);
    // Ignored in pizzicato mode unless forced.
    void noteOff(const MidiKey& key, signed char channel, bool force);
    void noteOffAll(signed char channel);
    // Adds `frames` frames of interleaved stereo into `buffer` (the caller clears it).
    void render(float* buffer, int frames);
    // Releases every voice and drops the engine's channel table, also when no font is linked.
    void reset();
    // Silences every voice at once (no release tail) and forgets the notes played: the next notes sound as
    // in a newly made synthesizer with this font and these presets.
    void stopAllVoices();
    // Hz; below 1 means 44100.
    void setSampleRare(int sampleRate);
    void setPizzicatoMode(bool pizzicato) { m_pizzicatoMode = pizzicato; }

private:
    bool isLinked() const { return static_cast<bool>(m_soundFont); }

    bool m_pizzicatoMode = false;
    SoundFontRef m_soundFont;
    struct EngineCloser {
        void operator()(SF2Synth* engine) const;
    };

    std::unique_ptr<SF2Synth, EngineCloser> m_engine;
};

} // namespace Qvk
