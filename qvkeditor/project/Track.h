#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "qvkcore/util/MidiKey.h"
#include "qvkeditor/util/RelaxedAtomic.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <type_traits>

namespace Qvk {

class Channel;
class Project;

// One lane of the piano roll: a named, coloured container of timed events that plays through one channel
// of its project (named by id). Owns its events. Events are added and removed on the UI thread under the
// player's lock; the audio thread walks the tick chain (getSortedFirstEvent) under the project's lock.
class Track {
public:
    enum class Type : int32_t {
        Note = 0,  // note track
        Audio = 1, // audio track (WaveTrack)
    };

    class Event;
    class NoteEvent;
    struct RawNoteData;

    Track();
    virtual ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    void setConfigChangedCallBack(const std::function<void()>& callback) { m_configChangedCallBack = callback; }
    void setSelectedCallBack(const std::function<void()>& callback) { m_selectedCallBack = callback; }
    // The selected callback, for the editor's selection handling.
    const std::function<void()>& getSelectedCallBack() const { return m_selectedCallBack; }

    Type getType() const { return m_type; }
    // Position in the track list; -1 until the project places the track.
    int getArrangeId() const { return m_arrangeId; }
    uint32_t getId() const { return m_id; }
    Orv::U8String& getName() { return m_name; }
    const Orv::U8String& getName() const { return m_name; }
    Project* getProject() const { return m_project; }
    bool isMute() const { return m_mute; }
    bool canVocal() const { return !m_mute; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    uint32_t getChannelID() const { return m_channelId; }
    // Index of the track colour (0 to 15 in the user interface).
    uint8_t getColorId() const { return m_colorId; }

    // These store, run the config-changed callback, then mark the project modified.
    void setArrangeId(int arrangeId);
    void setChannelID(uint32_t channelId);
    void setColorId(uint8_t colorId);
    void setMute(bool mute);
    void setName(const Orv::U8String& name);
    // These only store.
    void setSelected(bool selected) { m_selected = selected; }
    void setHovered(bool hovered) { m_hovered = hovered; }

    // The channel of the project whose id is the track's channel id; when the project has none, the
    // project's fallback channel (id -1, channel defaults). Null only for a track without a project.
    Channel* getChannel() const;

    // Takes ownership of `event` and files it under `id` (0xFFFFFFFF: the next value of a counter that
    // never decreases). Returns the id used, or 0xFFFFFFFF when the id is taken: the event is then not
    // stored and stays the caller's. Locks the project's mutex when the track has a project.
    uint32_t addEvent(Event* event, uint32_t id = 0xFFFFFFFFu);
    // Takes every event of `events` (in that order, null entries skipped) under automatic ids, as addEvent(event)
    // one by one would, but with one lock: for readers that fill a whole track at once.
    void adoptEvents(std::span<Event* const> events);
    // Null when absent.
    Event* getEvent(uint32_t id) const;
    // All events in ascending id order (not owned by the array).
    Orv::SArray<Event*> getEvents() const;
    // The number of events; the argument is not used.
    uint32_t getEventsCount(uint32_t unused = 0) const;
    // Takes the event out and gives it to the caller (null when the id is absent). Locks the project's
    // mutex when the track has a project.
    Event* removeEvent(int id);
    void removeEvent(Event* event);
    // Head of the tick chain as the last Project::reorder left it.
    Event* getSortedFirstEvent() const { return m_sortedFirstEvent; }
    // Changes whenever an event is added or removed, or an event's tick or a note's length changes (rebuilding
    // the chain changes no time); never the same value for two tracks or two states of one track. Views keep
    // indexes of the notes' times by it.
    uint64_t getTimesVersion() const { return m_timesVersion; }
    // A new value for the version; for the events' setters.
    void markTimesChanged();

protected:
    friend class Project;

    // Rebuilds the tick chain: events by tick, equal ticks by ascending id; nothing when no event was added,
    // removed or moved in time since the last rebuild. Locks the project's mutex while relinking when the
    // track has a project.
    void reorderEvents();

    void setType(Type type) { m_type = type; }

private:
    void notifyConfigChanged();
    void markProjectModified();
    // Files `event` under the next free automatic id; the caller holds the project's lock.
    uint32_t storeWithNextId(Event* event);

    std::function<void()> m_configChangedCallBack;
    std::function<void()> m_selectedCallBack;
    Type m_type = Type::Note;
    int32_t m_arrangeId = -1;
    uint32_t m_id = 0;
    Orv::U8String m_name;
    Project* m_project = nullptr;
    bool m_mute = false;
    bool m_selected = false;
    bool m_hovered = false;
    uint32_t m_channelId = 0;
    std::map<uint32_t, Event*> m_events;
    Event* m_sortedFirstEvent = nullptr;
    uint32_t m_nextEventId = 0;
    uint64_t m_timesVersion = 0;
    uint64_t m_sortedVersion = ~uint64_t{0}; // the times version the tick chain was built at
    uint8_t m_colorId = 0;
};

// A timed event of a track. Only notes are in use.
class Track::Event {
public:
    enum class Type : int32_t {
        Plain = 0,
        Note = 1,
    };

    // tick: ticks from the song start; a value with the top bit set is stored as 0.
    explicit Event(uint32_t tick = 0);
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;

    // A new heap copy with every field copied; the caller owns it.
    virtual Event* clone() const;

    // The last tick and the longest length an event keeps: ticks and lengths are 31-bit.
    static constexpr uint32_t LastTick = 0x7FFFFFFFu;

    uint32_t getTick() const { return m_tick; }
    void setTick(uint32_t tick);
    // The key in the track's event map; -1 before the event was added.
    int32_t getId() const { return m_id; }
    Type getType() const { return m_type; }
    Track* getTrack() const { return m_track; }
    bool isRemoved() const { return m_track == nullptr; }
    Event* getNextEvent() const { return m_next; }
    void setNextEvent(Event* next) { m_next = next; }
    // For the track's own use.
    void __private_set_track(Track* track) { m_track = track; }

protected:
    explicit Event(Type type, uint32_t tick) : m_type(type) { setTick(tick); }

private:
    friend class Track;

    Event* m_next = nullptr;
    Track* m_track = nullptr;
    uint32_t m_tick = 0;
    int32_t m_id = -1;
    Type m_type = Type::Plain;
};

// The plain 20-byte note record in which notes are copied, created by commands, put on the clipboard and
// imported. Little-endian, copied byte for byte; the padding bytes are members so that a value-initialised
// record (RawNoteData{} or RawNoteData()) has them zero wherever it is copied to.
struct Track::RawNoteData {
    uint32_t tick = 0;
    uint32_t length = 0; // ticks
    uint8_t key = 0;     // MIDI key number 0 to 127
    uint8_t padding0[3] = {};
    float velocity = 0.0f; // 0.0 to 1.0
    uint8_t spare = 0;     // the note's spare byte, always 0 here
    uint8_t padding1[3] = {};
};

static_assert(sizeof(Track::RawNoteData) == 20);
static_assert(std::is_standard_layout_v<Track::RawNoteData> && std::is_trivially_copyable_v<Track::RawNoteData>);
static_assert(offsetof(Track::RawNoteData, tick) == 0 && offsetof(Track::RawNoteData, length) == 4 &&
              offsetof(Track::RawNoteData, key) == 8 && offsetof(Track::RawNoteData, padding0) == 9 &&
              offsetof(Track::RawNoteData, velocity) == 12 && offsetof(Track::RawNoteData, spare) == 16 &&
              offsetof(Track::RawNoteData, padding1) == 17);

// A note: key, length and velocity, plus the results of the issue checks and of the duplicate-layer pass,
// and selection and animation state for the views. None of its setters marks the project modified.
class Track::NoteEvent : public Track::Event {
public:
    enum IssueFlag : uint8_t {
        Overlapped = 1, // overlapped by another note
        Nearly = 2,     // too close to the previous note on the same key
        OutOfRange = 4, // outside the playable range
    };

    NoteEvent() : Event(Type::Note, 0) {}
    // length: ticks (a value with the top bit set is stored as 0).
    NoteEvent(uint32_t key, int tick, uint32_t length);
    explicit NoteEvent(const RawNoteData& data);
    NoteEvent(const NoteEvent&) = default;
    NoteEvent& operator=(const NoteEvent&) = default;
    ~NoteEvent() override = default;

    Event* clone() const override;

    MidiKey getKey() const { return m_key; }
    void setKey(MidiKey key) { m_key = key; }
    uint32_t getLength() const { return m_length; }
    void setLength(uint32_t length);
    float getVelocity() const { return m_velocity; }
    void setVelocity(float velocity) { m_velocity = velocity; }
    // The note's layer for its key, 0 to 15.
    int8_t getDuplicateID() const { return m_duplicateId; }
    // Clamped to 0 to 15.
    void setDuplicateID(int duplicateId);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool isPlaying() const { return m_playing; }
    // For the sequencer, while the note sounds.
    void setPlaying(bool playing) { m_playing = playing; }

    // Issue flags: a set of IssueFlag bits.
    void addIssueFlag(uint8_t flags) { m_issueFlags = static_cast<uint8_t>(m_issueFlags | flags); }
    void removeIssueFlag(uint8_t flags) { m_issueFlags = static_cast<uint8_t>(m_issueFlags & ~flags); }
    void clearIssueFlags() { m_issueFlags = 0; }
    bool hasIssueFlag(uint8_t flags) const { return (m_issueFlags & flags) != 0; }
    bool hasIssue() const { return m_issueFlags != 0; }
    uint8_t getIssueFlags() const { return m_issueFlags; }
    bool isOverlapped() const { return hasIssueFlag(Overlapped); }
    bool isNearly() const { return hasIssueFlag(Nearly); }

    // Play animation: seconds since the note started; 4.0 means no animation.
    void playAnim() { m_animTime = 0.0f; }
    void stepAnim(float seconds) { m_animTime = m_animTime + seconds; }
    void stopAnim() { m_animTime = 4.0f; }
    float getAnimTime() const { return m_animTime; }

    // Tick, length, key, velocity and the spare byte; padding zero.
    RawNoteData toRawData() const;
    // Takes tick, length, key and velocity; every other field stays.
    void setInfoFromRawData(const RawNoteData& data);

private:
    uint32_t m_length = 0;
    MidiKey m_key;
    float m_velocity = 1.0f;
    uint8_t m_spare = 0;
    int8_t m_duplicateId = 0;
    bool m_selected = false;
    // Set by the sequencer on the sound device's thread while the views read it.
    RelaxedAtomic<bool> m_playing = false;
    uint8_t m_issueFlags = 0;
    // Stepped by the player's animation thread while the views read it: one relaxed atomic float.
    RelaxedAtomic<float> m_animTime = 4.0f;
};

} // namespace Qvk
