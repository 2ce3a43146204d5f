#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/instrument/Timbre.h"
#include "qvkeditor/project/ENoteTriggerMode.h"
#include "qvkeditor/project/Track.h"
#include "qvkeditor/util/PeakLevel.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Qvk {

class Effect;
class Project;
class Synthesizer;

// One strip of the project's mixer: tracks play through it (named by id). Owns the synthesizer that renders
// its notes with its timbre, and an ordered list of effects. Where the channel gives no setting (empty
// timbre, inherited range, trigger mode 0) the project's instrument supplies it.
//
// Threads: the UI thread changes the settings; the audio thread renders through the synthesizer and the
// effects under the project's lock, which addEffect, removeEffect and updateTimbre take for their change.
// Volume, pan, mute and solo are read by the audio thread on every block while the mixer's controls write
// them, so they are relaxed atomics: a new value lands whole at the next block.
class Channel {
public:
    // Output meter values: the audio thread raises them, the meters take them.
    struct RealtimeInfo {
        PeakLevel left{0.0f};
        PeakLevel right{0.0f};
    };

    Channel();
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Invoked by the setters below, and by updateTimbre under the project's lock (so it must not lock the
    // project).
    void setConfigChangedCallBack(const std::function<void()>& callback) { m_configChangedCallBack = callback; }

    // Gain factor, never negative. notify: whether the config-changed callback runs.
    float getVolume() const { return m_volume; }
    void setVolume(float volume, bool notify = true);
    // Stereo position: 0 left, 0.5 centre, 1 right.
    float getPan() const { return m_pan; }
    void setPan(float pan);
    Orv::U8String& getName() { return m_name; }
    const Orv::U8String& getName() const { return m_name; }
    void setName(const Orv::U8String& name);
    bool isMute() const { return m_mute; }
    void setMute(bool mute);
    bool isSolo() const { return m_solo; }
    void setSolo(bool solo);
    // Semitones; stored as 16 bits.
    int getTranspose() const { return m_transpose; }
    void setTranspose(int semitones);
    // Whether the paper-strip generator and its checks take this channel's tracks into account.
    bool isParticipateGenerate() const { return m_participateGenerate; }
    void setParticipateGenerate(bool participate);
    // Inherit (0) follows the instrument.
    ENoteTriggerMode getNoteTriggerMode() const { return m_noteTriggerMode; }
    void setNoteTriggerMode(ENoteTriggerMode mode);
    bool isInheritRange() const { return m_inheritRange; }
    void setInheritRange(bool inherit);
    // The channel's own range: per key 0 not playable, n > 0 playable with n duplicate layers.
    const int8_t* getRange() const { return m_range; }
    // Copies 128 bytes.
    void setRange(const int8_t* range);

    uint32_t getId() const { return m_id; }
    Project* getProject() const { return m_project; }
    Synthesizer& getSynthesizer() { return *m_synthesizer; }
    RealtimeInfo& getRealtimeInfo() { return m_realtimeInfo; }

    // The range in effect: the fixed instrument's when the range is inherited, else the channel's own.
    const int8_t* getActualRange() const;
    // The actual range's entry for `key` (0 to 127; 0 for any other key).
    int8_t isVisibleNote(int key) const;
    // The lowest playable key; 0 when none is.
    int8_t getFirstVisibleNote() const;
    // The highest playable key; 127 when none is.
    int8_t getLastVisibleNote() const;
    bool isAllNoteVisible() const;
    // useGiven: return `given` as it is; else the channel's transpose plus the fixed instrument's.
    int getActualTranspose(bool useGiven = false, int given = 0) const;
    // The channel's mode, or the instrument's when the channel's is Inherit.
    ENoteTriggerMode getActualNoteTriggerMode() const;
    // 0-based position in the project's channel list; 0xFFFFFFFF when not in it.
    uint32_t getDisplayId() const;
    // True when the settings may make the output dangerously loud.
    bool volumeSafetyCheck() const;

    // The channel's own timbre; an empty name means the instrument's default timbre.
    const Timbre& getTimbre() const { return m_timbre; }
    void setTimbre(const Timbre& timbre);
    // Brings the synthesizer in line with the effective timbre. Locks the project.
    void updateTimbre();

    // In processing order; the effects are owned by the channel.
    const Orv::SArray<Effect*>& getEffects() const { return m_effects; }
    // Takes ownership; inserts before `index` (-1 or past the end: appends). Locks the project.
    void addEffect(Effect* effect, int index = -1);
    // Takes the effect out; the caller owns it afterwards. Locks the project.
    void removeEffect(Effect* effect);
    // Silences the synthesizer at once and clears every effect's memory, so that what follows sounds as from
    // a newly loaded channel, whatever played before. Callers hold the project's lock (or own the channel
    // alone); each effect's block lock is taken here.
    void resetSound();

private:
    friend class Project;
    friend class Player;
    friend class Sequencer;

    // The note the player last started on this channel.
    Track::NoteEvent*& getLastActiveNote() { return m_lastActiveNote; }
    void clearLastActiveNotes() { m_lastActiveNote = nullptr; }

    void notifyConfigChanged();
    void markProjectModified();

    RelaxedAtomic<float> m_volume{1.0f};
    RelaxedAtomic<float> m_pan{0.5f};
    std::function<void()> m_configChangedCallBack;
    Track::NoteEvent* m_lastActiveNote = nullptr;
    std::unique_ptr<Synthesizer> m_synthesizer;
    RealtimeInfo m_realtimeInfo;
    Orv::U8String m_name;
    Timbre m_timbre;
    int16_t m_transpose = 0;
    bool m_participateGenerate = true;
    ENoteTriggerMode m_noteTriggerMode = ENoteTriggerMode::Inherit;
    bool m_inheritRange = true;
    int8_t m_range[128];
    RelaxedAtomic<bool> m_solo{false};
    RelaxedAtomic<bool> m_mute{false};
    uint32_t m_id = 0;
    Orv::SArray<Effect*> m_effects;
    Project* m_project = nullptr;
};

} // namespace Qvk
