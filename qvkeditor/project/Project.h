#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkcore/util/Mutex.h"
#include "qvkeditor/project/ENoteType.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace Orv {
class SClass;
}

namespace Qvk {

class Channel;
class Instrument;
class QvpProjectFile;
class Track;
class VizaProjectFile;

// The document of the engine: tracks with their notes, the mixer channels, the time markers, the
// instrument and the musical settings, plus derived figures that reorder() recomputes after edits.
//
// Threads: the UI thread edits; the audio thread reads while holding the player's lock and then this
// project's lock. The project's lock is a plain, non-recursive Qvk::Mutex: every operation holds it only
// for its own short change and calls nothing that takes it again. Lock order: player first, then project.
//
// Only the editor creates and destroys projects.
class Project {
public:
    class TimeMarker;
    class BPMAndTimeSignatureMarker;
    class CommentMarker;
    class EndMarker;
    struct RawBPMAndTimeSignatureMarkerData;

    // The id argument that lets the project choose, and the result of a refused addition.
    static constexpr uint32_t AutoId = 0xFFFFFFFFu;

    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    bool isModified() const { return m_modified; }
    void markModified() { m_modified = true; }
    void clearModified() { m_modified = false; }
    bool isDisableSelfSave() const { return m_disableSelfSave; }
    void setDisableSelfSave(bool disable) { m_disableSelfSave = disable; }
    bool isExampleProject() const { return m_exampleProject; }
    void setExampleProject(bool example) { m_exampleProject = example; }

    // The callbacks run under the project's lock: they must not call locking operations of the project.
    void setTracksChangedCallBack(const std::function<void()>& callback) { m_tracksChangedCallBack = callback; }
    void setChannelsChangedCallBack(const std::function<void()>& callback) { m_channelsChangedCallBack = callback; }
    void notifyTracksChanged();

    // Tracks. addTrack takes ownership and returns the id used (AutoId: 1 + the largest id in use), or
    // AutoId when the id is taken (the track then stays the caller's). Locks the project.
    uint32_t addTrack(Track* track, uint32_t id = AutoId);
    Track* getTrack(uint32_t id) const;
    // In ascending id order; the pointers stay owned by the project.
    Orv::SArray<Track*> getTracks() const;
    uint32_t getTracksCount() const { return static_cast<uint32_t>(m_tracks.size()); }
    // Ascending id order (as getTracks) without copying the list.
    template <typename Fn> void forEachTrack(Fn&& fn) const {
        for (const auto& entry : m_tracks) {
            fn(entry.second);
        }
    }
    // 0 when there are no tracks.
    uint32_t getMaxTrackID() const;
    // The largest arrange id of all tracks; 0 when there are none.
    int getMaxTracksArrangeId() const;
    // By ascending arrange id; equal arrange ids by ascending track id.
    Orv::SArray<Track*> getArrangedTracks() const;
    // Takes the track out and gives it to the caller; null when absent. Locks the project.
    Track* removeTrack(int id);
    void removeTrack(Track* track);

    // Channels (not the main channel). Same rules as tracks.
    uint32_t addChannel(Channel* channel, uint32_t id = AutoId);
    Channel* getChannel(uint32_t id) const;
    Orv::SArray<Channel*> getChannels() const;
    // Ascending id order without copying the list: the audio thread must not allocate.
    template <typename Fn> void forEachChannel(Fn&& fn) const {
        for (const auto& entry : m_channels) {
            fn(entry.second);
        }
    }
    uint32_t getChannelsCount() const { return static_cast<uint32_t>(m_channels.size()); }
    // The channel with the lowest id, or null.
    Channel* getFirstChannel() const;
    uint32_t getMaxChannelID() const;
    Channel* removeChannel(int id);
    void removeChannel(Channel* channel);
    // The master strip of the mixer; not in the channel map.
    Channel* getMainChannel() const { return m_mainChannel.get(); }

    // Time markers. AutoId takes the next value of a counter that never decreases. Returns the id used,
    // or AutoId when the id is taken (the marker then stays the caller's). Takes no lock: callers hold the
    // player's lock. The tick chain is rebuilt by reorder().
    uint32_t addTimeMaker(TimeMarker* marker, uint32_t id = AutoId);
    TimeMarker* getTimeMaker(uint32_t id) const;
    Orv::SArray<TimeMarker*> getTimeMakers() const;
    TimeMarker* removeTimeMaker(uint32_t id);
    // Head of the tick-ordered marker chain (reorder()).
    TimeMarker* getSortedFirstTimeMarker() const { return m_sortedFirstTimeMarker; }

    // Musical settings.
    float getBpm() const { return m_bpm; }
    void setBpm(float bpm);
    // scale / 100000 * BPM: the tempo the player uses.
    float getActualBpm() const;
    short getPPQ() const { return m_ppq; }
    void setPPQ(short ppq);
    // Tempo factor times 100000.
    int getScale() const { return m_scale; }
    void setScale(int scale);
    float getScaleFloat() const;
    void setScaleFloat(float scale);
    short getBeatsPerBar() const { return m_beatsPerBar; }
    void setBeatsPerBar(short beats);
    ENoteType getStepsPerBar() const { return m_stepsPerBar; }
    void setStepsPerBar(ENoteType steps);
    // Ticks of one note of that value: PPQ / (type * 0.25), truncated.
    short getNoteTicks(ENoteType type) const;

    // Derived figures, as the last reorder() left them. getEndTick(false): the end of the song;
    // getEndTick(true): the last tick a note covers. An end marker fixes both to its tick.
    uint32_t getEndTick(bool lastNoteTick) const { return lastNoteTick ? m_lastNoteTick : m_endTick; }
    uint32_t getMaxTick() const { return m_maxTick; }
    uint32_t getNoteCount() const { return m_noteCount; }
    uint32_t getValidNoteCount() const { return m_validNoteCount; }
    bool hasEndMarker() const { return m_hasEndMarker; }
    // Rebuilds the tick chains, duplicate layers, issue flags, note counts and end ticks.
    void reorder();

    // Instrument (owned). setInstrument takes `instrument` (not null) and destroys the old one.
    Instrument* getInstrument() const { return m_instrument; }
    void setInstrument(Instrument* instrument);
    // Replaces the instrument by a new one of `instrumentClass` when that class descends from Instrument.
    void setInstrumentClass(Orv::SClass* instrumentClass);
    void updateChannelsTimbre();
    // True when a channel may make the output dangerously loud.
    bool volumeSafetyCheck() const;

    // Issue keys the user chose to hide.
    void addIgnoreIssue(const Orv::U8String& key);
    bool hasIgnoreIssues(const Orv::U8String& key) const;
    void removeIgnoreIssue(const Orv::U8String& key);

    bool getShowInfoOnOpening() const { return m_showInfoOnOpening; }
    void setShowInfoOnOpening(bool show);
    Orv::U8String getTitle() const { return m_title; }
    void setTitle(Orv::U8String title);
    Orv::U8String getSubtitle() const { return m_subtitle; }
    void setSubtitle(Orv::U8String subtitle);
    Orv::U8String getComments() const { return m_comments; }
    void setComments(Orv::U8String comments);
    // The file the project was loaded from or saved to; empty when never saved.
    const Orv::U8String& getStr() const { return m_src; }
    void setSrc(const Orv::U8String& src) { m_src = src; }

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

    // Project files (defined with the file formats).
    void writeProjectFile(QvpProjectFile* file, bool autosave);
    void loadFromProjectFile(QvpProjectFile* file, Orv::SArray<Orv::U8String>* errors,
                             Orv::SArray<Orv::U8String>* notices);
    void writeVizaProjectFile(VizaProjectFile* file);
    void loadFromVizaProjectFile(VizaProjectFile* file);

protected:
    friend class Editor;

    // The defaults of a new project, with a plain base instrument that has no project link.
    Project();
    ~Project();

private:
    friend class Track;

    // The channel of tracks whose channel id names no channel: one per project, id -1, defaults.
    Channel* getFallbackChannel() const { return m_fallbackChannel.get(); }
    void checkIssues();
    // addTrack without the issue check, for loaders that end with reorder(), which checks once for all.
    uint32_t insertTrack(Track* track, uint32_t id);
    // The sections of loadFromProjectFile, in the order it runs them (defined with the file formats).
    void loadMusicalSettings(const QvpProjectFile& file, Orv::SArray<Orv::U8String>* notices);
    void loadInstrument(const QvpProjectFile& file);
    void loadMetadata(const QvpProjectFile& file);
    void loadMarkers(const QvpProjectFile& file, Orv::SArray<Orv::U8String>* notices);
    void loadChannels(const QvpProjectFile& file, bool octaveUpgrade, Orv::SArray<Orv::U8String>* errors);
    // keyShift: semitones added to every note's key.
    void loadTracks(const QvpProjectFile& file, int keyShift, Orv::SArray<Orv::U8String>* notices);

    // What tracks and channels share on their way in and out; `items` is the item type's map, `changed` its
    // callback. The log texts name the item type.
    struct ItemTexts {
        const char* alreadyOwned; // an item of a project already
        const char* duplicateId;  // format with the id taken (%d)
    };
    // Under the project's lock: takes ownership under `id` (AutoId: 1 + the largest id in use) after
    // `beforeInsert(item)`; the id used, or AutoId when refused (logged).
    template <typename T, typename BeforeInsert>
    uint32_t insertItem(std::map<uint32_t, T*>& items, T* item, uint32_t id, const std::function<void()>& changed,
                        const ItemTexts& texts, BeforeInsert&& beforeInsert);
    // Hands the item of `id` back to the caller (null when there is none) and checks the issues.
    template <typename T> T* takeItem(std::map<uint32_t, T*>& items, int id, const std::function<void()>& changed);
    // The pointer form of a removal: by the item's id when it is this project's.
    template <typename T> void removeOwnItem(T* item, T* (Project::*removeById)(int));

    bool m_modified = false;
    bool m_disableSelfSave = false;
    bool m_exampleProject = false;
    std::function<void()> m_tracksChangedCallBack;
    std::function<void()> m_channelsChangedCallBack;
    std::map<uint32_t, Track*> m_tracks;     // owned
    std::map<uint32_t, Channel*> m_channels; // owned
    std::unique_ptr<Channel> m_mainChannel;
    std::unique_ptr<Channel> m_fallbackChannel;
    float m_bpm = 120.0f;
    int16_t m_ppq = 96;
    int32_t m_scale = 100000;
    int16_t m_beatsPerBar = 4;
    ENoteType m_stepsPerBar = ENoteType::Quarter;
    std::map<uint32_t, TimeMarker*> m_timeMarkers; // owned
    uint32_t m_nextMarkerId = 0;
    TimeMarker* m_sortedFirstTimeMarker = nullptr;
    uint32_t m_maxTick = 0;
    uint32_t m_endTick = 0;
    uint32_t m_lastNoteTick = 0;
    bool m_hasEndMarker = false;
    Orv::SArray<Orv::U8String> m_ignoreIssues;
    bool m_showInfoOnOpening = false;
    Orv::U8String m_title;
    Orv::U8String m_subtitle;
    Orv::U8String m_comments;
    Orv::U8String m_src;
    uint32_t m_noteCount = 0;
    uint32_t m_validNoteCount = 0;
    Instrument* m_instrument = nullptr; // owned; released with destroy()
    Mutex m_mutex;
};

} // namespace Qvk

#include "qvkeditor/project/TimeMarker.h"
