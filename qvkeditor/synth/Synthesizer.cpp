/*
 * Wraps one SF2Synth engine, owned through a unique_ptr that closes it, and links it to the bank
 * of a SoundFont held by weak reference. The note, render, preset-index and sample-rate calls
 * first check that the font is still alive and otherwise do nothing. reset and stopAllVoices reach
 * the engine unconditionally. Copying builds a fresh engine and takes the pizzicato mode, the font
 * and the preset indexes of 16 channels, but no sounding notes.
 */
#include "qvkeditor/synth/Synthesizer.h"

#include "qvkeditor/synth/sf2/SF2Synth.h"

namespace Qvk {

void Synthesizer::EngineCloser::operator()(SF2Synth* engine) const {
    // The engine borrows its bank's presets and samples; closing it leaves them alone.
    SF2Synth::close(engine);
}

Synthesizer::Synthesizer() : m_engine(new SF2Synth()) {
    m_engine->channelSetPresetIndex(0, 0);
}

// Delegates to the default constructor so the copy owns its own engine before operator= fills it.
Synthesizer::Synthesizer(const Synthesizer& other) : Synthesizer() {
    *this = other;
}

Synthesizer& Synthesizer::operator=(const Synthesizer& other) {
    if (this == &other) {
        return *this;
    }
    m_pizzicatoMode = other.m_pizzicatoMode;
    linkSoundFont(other.m_soundFont);
    // Indexes go straight to the engine rather than through setPresetIndex, so they are copied
    // even when no font is linked.
    for (int channel = 0; channel < 16; ++channel) {
        m_engine->channelSetPresetIndex(channel, other.m_engine->channelGetPresetIndex(channel));
    }
    return *this;
}

Synthesizer::~Synthesizer() = default;

void Synthesizer::linkSoundFont(const SoundFontRef& soundFont) {
    // Locks the reference once; an expired reference unlinks exactly like an empty one, and the
    // stored reference is then cleared.
    SoundFont* const font = soundFont.get();
    if (font != nullptr) {
        m_soundFont = soundFont;
        m_engine->linkBank(font->getData());
    } else {
        m_soundFont = SoundFontRef();
        m_engine->linkBank(nullptr);
    }
}

void Synthesizer::setPresetIndex(signed char channel, int presetIndex) {
    if (!isLinked()) {
        return;
    }
    m_engine->channelSetPresetIndex(channel, presetIndex);
}

int Synthesizer::getPresetIndex(signed char channel) const {
    if (!isLinked()) {
        return 0;
    }
    return m_engine->channelGetPresetIndex(channel);
}

SoundFont::Preset Synthesizer::getPreset(signed char channel) const {
    const SoundFont* const font = m_soundFont.get();
    if (font == nullptr) {
        return SoundFont::Preset();
    }
    const int index = m_engine->channelGetPresetIndex(channel);
    // An index set under a font with more presets is caught here: index 40 with a 32-preset font
    // gives an empty preset.
    if (index < 0 || index >= font->getPresets().size()) {
        return SoundFont::Preset();
    }
    return font->getPresets()[static_cast<unsigned int>(index)];
}

void Synthesizer::noteOn(const MidiKey& key, signed char channel, float velocity) {
    if (!isLinked()) {
        return;
    }
    // Releasing the key first retriggers a repeated key instead of stacking voices. Since noteOff
    // ignores unforced releases in this mode, a note sounds until its key is struck again or a
    // forced or all-notes release.
    if (m_pizzicatoMode) {
        m_engine->channelNoteOff(channel, key.number());
    }
    m_engine->channelNoteOn(channel, key.number(), velocity);
}

void Synthesizer::noteOff(const MidiKey& key, signed char channel, bool force) {
    if (!isLinked() || (m_pizzicatoMode && !force)) {
        return;
    }
    m_engine->channelNoteOff(channel, key.number());
}

void Synthesizer::noteOffAll(signed char channel) {
    if (!isLinked()) {
        return;
    }
    m_engine->channelNoteOffAll(channel);
}

void Synthesizer::render(float* buffer, int frames) {
    if (!isLinked()) {
        return;
    }
    m_engine->renderFloat(buffer, frames, 1);
}

void Synthesizer::reset() {
    m_engine->reset();
}

void Synthesizer::stopAllVoices() {
    m_engine->stopAllVoices();
}

void Synthesizer::setSampleRare(int sampleRate) {
    // Ignored while unlinked, so the rate has to be set again after a font is linked.
    if (!isLinked()) {
        return;
    }
    m_engine->setOutput(0, sampleRate, 0.0f);
}

} // namespace Qvk
