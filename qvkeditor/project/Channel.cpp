/*
 * Implements a mixer channel. Its setters store a value, run the config-changed callback and mark
 * the owning project modified. The derived getters resolve what the channel leaves open against
 * the project's instrument: the fixed instrument's range and transpose, and any instrument's
 * trigger mode and default timbre. updateTimbre relinks the owned synthesizer under the project's
 * lock, and only when the effective sound font or preset differs. Effects are inserted and removed
 * under that lock when a project is set, and the channel destroys those it still holds when it is
 * destroyed.
 */
#include "qvkeditor/project/Channel.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/effect/Effect_Compressor.h"
#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/Effect_Limiter.h"
#include "qvkeditor/effect/Effect_Reverb.h"
#include "qvkeditor/instrument/FixedInstrument.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/synth/SoundFontManager.h"
#include "qvkeditor/synth/Synthesizer.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Qvk {

namespace {

constexpr int MidiChannels = 16;

const char* const NoProjectMessage = "Channel::updateTimbre() m_project is null!";

const FixedInstrument* fixedInstrumentOf(const Project* project) {
    return project != nullptr ? dynamic_cast<const FixedInstrument*>(project->getInstrument()) : nullptr;
}

} // namespace

// Every key starts playable with one layer.
Channel::Channel() : m_synthesizer(std::make_unique<Synthesizer>()) {
    std::fill(std::begin(m_range), std::end(m_range), int8_t{1});
}

// Destroys only the effects still in the list; an effect taken out by removeEffect belongs to its
// caller.
Channel::~Channel() {
    for (Effect* effect : m_effects) {
        effect->destroy();
    }
}

void Channel::notifyConfigChanged() {
    if (m_configChangedCallBack) {
        m_configChangedCallBack();
    }
}

void Channel::markProjectModified() {
    if (m_project != nullptr) {
        m_project->markModified();
    }
}

// --- Settings ----------------------------------------------------------------------------------------------

void Channel::setVolume(float volume, bool notify) {
    m_volume = volume > 0.0f ? volume : 0.0f; // NaN and negative gains become silence
    if (notify) {
        notifyConfigChanged();
    }
    // The project is marked modified even when notify is false.
    markProjectModified();
}

void Channel::setPan(float pan) {
    m_pan = pan;
    notifyConfigChanged();
    markProjectModified();
}

void Channel::setName(const Orv::U8String& name) {
    m_name = name;
    notifyConfigChanged();
    markProjectModified();
}

void Channel::setMute(bool mute) {
    m_mute = mute;
    notifyConfigChanged();
    markProjectModified();
}

void Channel::setSolo(bool solo) {
    m_solo = solo;
    notifyConfigChanged();
    markProjectModified();
}

void Channel::setTranspose(int semitones) {
    m_transpose = static_cast<int16_t>(semitones);
    notifyConfigChanged();
    markProjectModified();
}

// Unlike the other setters, this one does not run the config-changed callback.
void Channel::setParticipateGenerate(bool participate) {
    m_participateGenerate = participate;
    markProjectModified();
}

void Channel::setNoteTriggerMode(ENoteTriggerMode mode) {
    m_noteTriggerMode = mode;
    notifyConfigChanged();
    markProjectModified();
}

void Channel::setInheritRange(bool inherit) {
    m_inheritRange = inherit;
    notifyConfigChanged();
    markProjectModified();
}

// A null pointer copies nothing, but the callback still runs and the project is still marked
// modified.
void Channel::setRange(const int8_t* range) {
    if (range != nullptr) {
        std::memcpy(m_range, range, sizeof(m_range));
    }
    notifyConfigChanged();
    markProjectModified();
}

// --- Derived values ----------------------------------------------------------------------------------------

const int8_t* Channel::getActualRange() const {
    // The channel's own range is used whenever the project's instrument is not a FixedInstrument,
    // even with inheritance on.
    const FixedInstrument* const instrument = fixedInstrumentOf(m_project);
    if (instrument != nullptr && m_inheritRange) {
        return instrument->getRange().data();
    }
    return m_range;
}

int8_t Channel::isVisibleNote(int key) const {
    if (key < 0 || key > 127) {
        return 0;
    }
    return getActualRange()[key];
}

// Returns 0 both when key 0 is the first playable key and when no key is playable;
// isVisibleNote(0) tells the two apart.
int8_t Channel::getFirstVisibleNote() const {
    const int8_t* const range = getActualRange();
    for (int key = 0; key < 128; ++key) {
        if (range[key] != 0) {
            return static_cast<int8_t>(key);
        }
    }
    return 0;
}

// Returns 127 both for a playable top key and for an empty range; isVisibleNote(127) tells them
// apart.
int8_t Channel::getLastVisibleNote() const {
    const int8_t* const range = getActualRange();
    for (int key = 127; key >= 0; --key) {
        if (range[key] != 0) {
            return static_cast<int8_t>(key);
        }
    }
    return 127;
}

bool Channel::isAllNoteVisible() const {
    const int8_t* const range = getActualRange();
    return std::all_of(range, range + 128, [](int8_t entry) { return entry != 0; });
}

// Adds the fixed instrument's transpose to the channel's own: channel +2 with instrument -12 gives
// -10. Any other instrument adds nothing.
int Channel::getActualTranspose(bool useGiven, int given) const {
    if (useGiven) {
        return given;
    }
    const FixedInstrument* const instrument = fixedInstrumentOf(m_project);
    return m_transpose + (instrument != nullptr ? instrument->getTranspose() : 0);
}

ENoteTriggerMode Channel::getActualNoteTriggerMode() const {
    if (m_noteTriggerMode != ENoteTriggerMode::Inherit) {
        return m_noteTriggerMode;
    }
    const Instrument* const instrument = m_project != nullptr ? m_project->getInstrument() : nullptr;
    // Without an instrument, the mode of a plain instrument.
    return instrument != nullptr ? instrument->getNoteTriggerMode() : ENoteTriggerMode::Sustain;
}

// Index in getChannels, which lists channels by ascending id, so it shifts when a channel with a
// lower id is added or removed.
uint32_t Channel::getDisplayId() const {
    if (m_project == nullptr) {
        return 0xFFFFFFFFu;
    }
    const Orv::SArray<Channel*> channels = m_project->getChannels();
    for (int i = 0; i < channels.size(); ++i) {
        if (channels[static_cast<unsigned int>(i)] == this) {
            return static_cast<uint32_t>(i);
        }
    }
    return 0xFFFFFFFFu;
}

// Above gain 3 the result is true without looking at the effects.
bool Channel::volumeSafetyCheck() const {
    if (m_volume > 3.0f) {
        return true;
    }
    if (m_effects.empty()) {
        return false;
    }
    int equalizers = 0;
    int compressors = 0;
    int reverbs = 0;
    int limiters = 0;
    // Counts each effect kind and stops at the first effect that reports itself unsafe. Three
    // reverbs give true after the loop even when each one passes its own check.
    for (Effect* effect : m_effects) {
        if (dynamic_cast<Effect_Equalizer*>(effect) != nullptr) {
            ++equalizers;
        } else if (dynamic_cast<Effect_Compressor*>(effect) != nullptr) {
            ++compressors;
        } else if (dynamic_cast<Effect_Reverb*>(effect) != nullptr) {
            ++reverbs;
        } else if (dynamic_cast<Effect_Limiter*>(effect) != nullptr) {
            ++limiters;
        }
        if (effect->volumeSafetyCheck()) {
            return true;
        }
    }
    return equalizers > 2 || compressors > 2 || reverbs > 2 || limiters > 2;
}

// --- Timbre ------------------------------------------------------------------------------------------------

void Channel::setTimbre(const Timbre& timbre) {
    // Without a project the timbre is stored as given, with no comparison to a default and no
    // synthesizer update.
    if (m_project == nullptr) {
        m_timbre = timbre;
        Orv::SConsole::Get()->log(Orv::U8String(NoProjectMessage), Orv::ELogType::Warning);
        return;
    }
    const Instrument* const instrument = m_project->getInstrument();
    if (instrument != nullptr && timbre == instrument->getDefaultTimbre()) {
        // Empty: the channel follows later changes of the instrument's default.
        m_timbre = Timbre();
    } else {
        m_timbre = timbre;
    }
    updateTimbre();
    m_project->markModified();
}

void Channel::updateTimbre() {
    if (m_project == nullptr) {
        Orv::SConsole::Get()->log(Orv::U8String(NoProjectMessage), Orv::ELogType::Warning);
        return;
    }
    // Held while the instrument is read and the synthesizer is switched, so rendering under the
    // same lock never sees a half-made change.
    const std::lock_guard lock(*m_project);
    const Instrument* const instrument = m_project->getInstrument();
    const Timbre defaultTimbre = instrument != nullptr ? instrument->getDefaultTimbre() : Timbre();
    // The channel's own timbre wins when it has a name; otherwise the instrument's default is
    // used, and that may be empty too.
    const Timbre& effective = !m_timbre.name.empty() ? m_timbre : defaultTimbre;
    Synthesizer& synthesizer = *m_synthesizer;

    if (effective.name.empty()) {
        // This method always sets all 16 MIDI channels together, so channel 0's preset stands for
        // them. Nothing is touched when no font is linked and that preset matches the default's
        // index.
        if (synthesizer.getSoundFont() || synthesizer.getPresetIndex(0) != defaultTimbre.presetIndex) {
            synthesizer.linkSoundFont(SoundFontRef());
            for (int8_t midiChannel = 0; midiChannel < MidiChannels; ++midiChannel) {
                synthesizer.setPresetIndex(midiChannel, 0);
            }
        }
    } else {
        const SoundFontRef soundFont = SoundFontManager::Get()->getSoundFont(effective.name.data());
        // The font counts as the same only when the references compare equal. A font that is not
        // found is still linked as an empty reference and logged once per change.
        const bool sameFont = !(soundFont != synthesizer.getSoundFont());
        if (!sameFont || synthesizer.getPresetIndex(0) != effective.presetIndex) {
            synthesizer.linkSoundFont(soundFont);
            for (int8_t midiChannel = 0; midiChannel < MidiChannels; ++midiChannel) {
                synthesizer.setPresetIndex(midiChannel, effective.presetIndex);
            }
            if (!soundFont) {
                Orv::SConsole::Get()->log(Orv::U8String("Channel::updateTimbre() 音色加载失败或丢失！"),
                                          Orv::ELogType::Error);
            }
        }
    }
    notifyConfigChanged();
}

// --- Effects -----------------------------------------------------------------------------------------------

void Channel::addEffect(Effect* effect, int index) {
    if (effect == nullptr) {
        return;
    }
    {
        // A default unique_lock owns nothing until it is assigned, so a channel outside a project
        // inserts without locking. The lock ends before markProjectModified.
        std::unique_lock<Project> lock;
        if (m_project != nullptr) {
            lock = std::unique_lock(*m_project);
        }
        effect->setChannel(this);
        const int count = m_effects.size();
        // Any index outside 0 to count-1 appends: -1 or 9 on a list of 3 inserts at 3.
        Effect** const position = m_effects.begin() + (index >= 0 && index < count ? index : count);
        m_effects.insert(position, effect);
    }
    markProjectModified();
}

void Channel::resetSound() {
    m_synthesizer->stopAllVoices();
    for (Effect* const effect : m_effects) {
        // Each effect's parameter lock is held while its state clears, so a parameter change
        // cannot land halfway through the reset.
        const auto guard = effect->lockParameters();
        effect->resetState();
    }
}

void Channel::removeEffect(Effect* effect) {
    {
        std::unique_lock<Project> lock;
        if (m_project != nullptr) {
            lock = std::unique_lock(*m_project);
        }
        Effect** const found = std::find(m_effects.begin(), m_effects.end(), effect);
        // A null or unknown effect leaves the list unchanged; the project is marked modified
        // either way.
        if (effect != nullptr && found != m_effects.end()) {
            effect->setChannel(nullptr);
            m_effects.erase(found, found + 1);
        }
    }
    markProjectModified();
}

} // namespace Qvk
