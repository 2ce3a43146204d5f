/*
 * Keeps a project's tracks, channels and time markers in id-keyed maps as raw pointers that the
 * destructor frees, alongside a main channel, a fallback channel and one instrument. insertItem
 * and takeItem are the shared add and remove paths for tracks and channels: they mark the project
 * modified, change the map under m_mutex and run the matching changed callback there. reorder
 * rebuilds everything derived from the notes. It walks every note in tick order, assigns duplicate
 * layers per channel, hands the ordered notes to the instrument's checks, counts notes, finds the
 * end ticks and relinks the time markers into a tick-sorted chain. The tempo and scale setters
 * rerun the instrument's checks.
 */
#include "qvkeditor/project/Project.h"

#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SClass.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Track.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <limits>
#include <mutex>
#include <vector>

namespace Qvk {

namespace {

void logDuplicateId(const char* format, uint32_t id) {
    Orv::SConsole::Get()->log(Orv::U8String::Format(format, static_cast<int>(id)), Orv::ELogType::Error);
}

// The largest key of an id map, 0 when it is empty.
template <typename Map> uint32_t maxKey(const Map& map) {
    // std::map keeps its keys ascending, so the last entry holds the largest.
    return map.empty() ? 0 : map.rbegin()->first;
}

// The id for an automatic addition to a track or channel map: 1 + the largest id in use. Comes out as
// AutoId (refused) only when the ids are exhausted.
template <typename Map> uint32_t nextFreeMaxId(const Map& map) {
    // An empty map gives 1, and ids 1, 2 and 7 give 8. Removing the top id lets the next addition
    // take that id again.
    const uint32_t top = maxKey(map);
    return top + 1;
}

// The values come out in ascending id order.
template <typename T> Orv::SArray<T*> valuesOf(const std::map<uint32_t, T*>& map) {
    Orv::SArray<T*> values;
    for (const auto& [id, value] : map) {
        values.append(value);
    }
    return values;
}

// Projects are made on the UI thread, but the counter costs nothing to keep exact from any thread.
uint64_t NextProjectIdentity() {
    // The first project gets 1, so 0 is not handed out until the counter wraps.
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// --- Lifetime ----------------------------------------------------------------------------------------------

Project::Project()
    : m_identity(NextProjectIdentity()), m_mainChannel(std::make_unique<Channel>()),
      m_fallbackChannel(std::make_unique<Channel>()), m_instrument(new Instrument()) {
    // Both built-in channels point at this project without entering the channel map, so
    // getChannels does not list them. The fallback carries AutoId as its id.
    m_mainChannel->m_project = this;
    m_fallbackChannel->m_project = this;
    m_fallbackChannel->m_id = AutoId;
}

// Frees markers, map channels, the built-in channels, tracks and last the instrument; the chain
// head is cleared with the markers it points into.
Project::~Project() {
    for (auto& [id, marker] : m_timeMarkers) {
        delete marker;
    }
    m_timeMarkers.clear();
    m_sortedFirstTimeMarker = nullptr;
    for (auto& [id, channel] : m_channels) {
        delete channel;
    }
    m_channels.clear();
    m_fallbackChannel.reset();
    m_mainChannel.reset();
    for (auto& [id, track] : m_tracks) {
        delete track;
    }
    m_tracks.clear();
    if (m_instrument != nullptr) {
        m_instrument->destroy();
        m_instrument = nullptr;
    }
}

void Project::notifyTracksChanged() {
    if (m_tracksChangedCallBack) {
        m_tracksChangedCallBack();
    }
}

void Project::checkIssues() {
    // An instrument not yet linked to this project cannot find the project's notes.
    if (m_instrument != nullptr && m_instrument->getProject() == this) {
        m_instrument->checkIssues(nullptr);
    }
}

// --- Tracks ------------------------------------------------------------------------------------------------

uint32_t Project::addTrack(Track* track, uint32_t id) {
    if (track == nullptr) {
        return AutoId;
    }
    const uint32_t result = insertTrack(track, id);
    // Runs even when insertTrack refused the track.
    checkIssues();
    return result;
}

uint32_t Project::insertTrack(Track* track, uint32_t id) {
    const ItemTexts texts{"Project::addTrack() The track already belongs to a project!",
                          "Track::addPart() The id [%d] already exists!"};
    return insertItem(m_tracks, track, id, m_tracksChangedCallBack, texts, [this](Track* added) {
        // An unarranged track (-1) goes after every arranged one: with arrange ids 0 and 3 it gets
        // 4, and in an empty project 1. This runs before emplace, so the maximum covers only the
        // other tracks.
        if (added->m_arrangeId == -1) {
            added->m_arrangeId = getMaxTracksArrangeId() + 1;
        }
    });
}

template <typename T, typename BeforeInsert>
uint32_t Project::insertItem(std::map<uint32_t, T*>& items, T* item, uint32_t id, const std::function<void()>& changed,
                             const ItemTexts& texts, BeforeInsert&& beforeInsert) {
    // Marked modified before any check, so a refused item still marks the project.
    markModified();
    const std::lock_guard lock(m_mutex);
    uint32_t result = AutoId;
    // An item already owned by a project is refused first, then AutoId picks max + 1, then a taken
    // explicit id is logged and refused. A refusal returns AutoId and leaves the item untouched.
    if (item->m_project != nullptr) {
        Orv::SConsole::Get()->log(Orv::U8String(texts.alreadyOwned), Orv::ELogType::Error);
    } else if (id == AutoId) {
        result = nextFreeMaxId(items);
    } else if (items.contains(id)) {
        logDuplicateId(texts.duplicateId, id);
    } else {
        result = id;
    }
    if (result != AutoId) {
        item->m_project = this;
        item->m_id = result;
        beforeInsert(item);
        items.emplace(result, item);
        // Runs with m_mutex still held.
        if (changed) {
            changed();
        }
    }
    return result;
}

template <typename T>
T* Project::takeItem(std::map<uint32_t, T*>& items, int id, const std::function<void()>& changed) {
    // Marked modified even when the id is absent.
    markModified();
    T* item = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = items.find(static_cast<uint32_t>(id));
        if (found != items.end()) {
            item = found->second;
            // The item is detached and returned, and the caller owns it from here; nothing is
            // deleted.
            item->m_project = nullptr;
            items.erase(found);
            if (changed) {
                changed();
            }
        }
    }
    // The checks run after the lock is released.
    checkIssues();
    return item;
}

// Sends an item of this project to the id-based remover through the member pointer, so both remove
// forms end in takeItem.
template <typename T> void Project::removeOwnItem(T* item, T* (Project::*removeById)(int)) {
    if (item == nullptr) {
        return;
    }
    if (item->m_project != this) {
        // Not ours: look the id up anyway, as the id form would, without touching an item of another project.
        markModified();
        checkIssues();
        return;
    }
    (this->*removeById)(static_cast<int>(item->getId()));
}

Track* Project::getTrack(uint32_t id) const {
    const auto found = m_tracks.find(id);
    return found != m_tracks.end() ? found->second : nullptr;
}

Orv::SArray<Track*> Project::getTracks() const {
    return valuesOf(m_tracks);
}

uint32_t Project::getMaxTrackID() const {
    return maxKey(m_tracks);
}

// Gives 0 when there are no tracks; otherwise the true maximum, which may be negative.
int Project::getMaxTracksArrangeId() const {
    if (m_tracks.empty()) {
        return 0;
    }
    int top = std::numeric_limits<int>::min();
    for (const auto& [id, track] : m_tracks) {
        top = std::max(top, track->getArrangeId());
    }
    return top;
}

Orv::SArray<Track*> Project::getArrangedTracks() const {
    std::multimap<int, Track*> arranged;
    for (const auto& [id, track] : m_tracks) {
        arranged.emplace(track->getArrangeId(), track); // after equal keys: ties keep id order
    }
    Orv::SArray<Track*> tracks;
    for (const auto& [arrangeId, track] : arranged) {
        tracks.append(track);
    }
    return tracks;
}

Track* Project::removeTrack(int id) {
    return takeItem(m_tracks, id, m_tracksChangedCallBack);
}

void Project::removeTrack(Track* track) {
    removeOwnItem<Track>(track, &Project::removeTrack);
}

// --- Channels ----------------------------------------------------------------------------------------------

uint32_t Project::addChannel(Channel* channel, uint32_t id) {
    if (channel == nullptr) {
        return AutoId;
    }
    const ItemTexts texts{"Project::addChannel() The channel already belongs to a project!",
                          "Track::addChannel() The id [%d] already exists!"};
    // Channels need nothing set before insertion. updateTimbre runs after insertItem has returned
    // and released m_mutex, and it takes the project's lock itself.
    const uint32_t result = insertItem(m_channels, channel, id, m_channelsChangedCallBack, texts, [](Channel*) {});
    channel->updateTimbre();
    checkIssues();
    return result;
}

Channel* Project::getChannel(uint32_t id) const {
    const auto found = m_channels.find(id);
    return found != m_channels.end() ? found->second : nullptr;
}

Orv::SArray<Channel*> Project::getChannels() const {
    return valuesOf(m_channels);
}

// The channel with the lowest id.
Channel* Project::getFirstChannel() const {
    return m_channels.empty() ? nullptr : m_channels.begin()->second;
}

uint32_t Project::getMaxChannelID() const {
    return maxKey(m_channels);
}

Channel* Project::removeChannel(int id) {
    return takeItem(m_channels, id, m_channelsChangedCallBack);
}

void Project::removeChannel(Channel* channel) {
    removeOwnItem<Channel>(channel, &Project::removeChannel);
}

// --- Time markers ------------------------------------------------------------------------------------------

uint32_t Project::addTimeMaker(TimeMarker* marker, uint32_t id) {
    if (marker == nullptr) {
        return AutoId;
    }
    // Markers have their own id counter and take neither m_mutex nor a callback. The project is
    // marked modified even when the marker is refused.
    markModified();
    if (marker->m_project != nullptr) {
        Orv::SConsole::Get()->log(Orv::U8String("Project::addTimeMaker() The marker already belongs to a project!"),
                                  Orv::ELogType::Error);
        return AutoId;
    }
    if (id == AutoId) {
        // Explicit ids at or above the counter would otherwise be handed out a second time.
        while (m_timeMarkers.contains(m_nextMarkerId) || m_nextMarkerId == AutoId) {
            ++m_nextMarkerId;
        }
        // With the counter at 3 and explicit ids 3 and 4 in use, the marker gets 5 and the counter
        // is left at 6.
        id = m_nextMarkerId++;
    } else if (m_timeMarkers.contains(id)) {
        logDuplicateId("Track::addTimeMaker() The id [%d] already exists!", id);
        return AutoId;
    }
    marker->m_project = this;
    marker->m_id = id;
    m_timeMarkers.emplace(id, marker);
    return id;
}

Project::TimeMarker* Project::getTimeMaker(uint32_t id) const {
    const auto found = m_timeMarkers.find(id);
    return found != m_timeMarkers.end() ? found->second : nullptr;
}

Orv::SArray<Project::TimeMarker*> Project::getTimeMakers() const {
    return valuesOf(m_timeMarkers);
}

Project::TimeMarker* Project::removeTimeMaker(uint32_t id) {
    markModified();
    TimeMarker* marker = nullptr;
    const auto found = m_timeMarkers.find(id);
    if (found != m_timeMarkers.end()) {
        marker = found->second;
        // Detached and returned, so the caller owns the marker from here.
        marker->m_project = nullptr;
        m_timeMarkers.erase(found);
        // Keep the tick chain free of markers the project no longer owns until the next reorder.
        if (m_sortedFirstTimeMarker == marker) {
            m_sortedFirstTimeMarker = marker->m_next;
        } else {
            for (TimeMarker* previous = m_sortedFirstTimeMarker; previous != nullptr; previous = previous->m_next) {
                if (previous->m_next == marker) {
                    previous->m_next = marker->m_next;
                    break;
                }
            }
        }
    }
    checkIssues();
    return marker;
}

// --- Musical settings --------------------------------------------------------------------------------------

void Project::setBpm(float bpm) {
    m_bpm = bpm;
    checkIssues();
    markModified();
}

float Project::getActualBpm() const {
    // Scale is stored in hundred-thousandths: 120 bpm at scale 50000 plays at 60.
    return static_cast<float>(m_scale) / 100000.0f * m_bpm;
}

// Unlike tempo and scale, ppq, beats per bar and steps per bar do not rerun the instrument's
// checks.
void Project::setPPQ(short ppq) {
    m_ppq = ppq;
    markModified();
}

void Project::setScale(int scale) {
    m_scale = scale;
    checkIssues();
    markModified();
}

float Project::getScaleFloat() const {
    return static_cast<float>(m_scale) / 100000.0f;
}

void Project::setScaleFloat(float scale) {
    // 1.25 becomes 125000; NaN becomes 0.
    const float scaled = scale * 100000.0f;
    // Out-of-range floats have no int value: keep the nearest one instead.
    constexpr auto low = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr auto high = 2147483520.0f; // the largest float below 2^31
    setScale(scaled != scaled ? 0 : static_cast<int32_t>(std::clamp(scaled, low, high)));
}

void Project::setBeatsPerBar(short beats) {
    m_beatsPerBar = beats;
    markModified();
}

void Project::setStepsPerBar(ENoteType steps) {
    m_stepsPerBar = steps;
    markModified();
}

// Ticks per note value are ppq × 4 / value, truncated: at ppq 96 a quarter gives 96, an eighth 48,
// a whole 384 and a fifth 76.
short Project::getNoteTicks(ENoteType type) const {
    const auto value = static_cast<int16_t>(type);
    if (value <= 0) {
        return 0; // no such note value
    }
    const float ticks = static_cast<float>(m_ppq) / (static_cast<float>(value) * 0.25f);
    return static_cast<short>(ticks);
}

// --- Derived figures ---------------------------------------------------------------------------------------

namespace {

using LayerTable = std::array<std::array<Track::NoteEvent*, 128>, 16>;
// What the passes ask of a note's channel, found once per track: nothing here changes a channel.
struct TrackView {
    uint32_t channelId = 0;
    const int8_t* range = nullptr; // the channel's actual range: slots per key
    bool pizzicato = false;        // the channel's actual trigger mode is Pizzicato
    LayerTable* layers = nullptr;  // shared by the tracks of one channel id
};
// One note in the merge; its tick is copied out so the comparisons never touch the event.
struct NoteRef {
    uint32_t tick;
    Track::NoteEvent* note;
    TrackView* view;
};
// The large buffers of reorder, kept between calls on one thread: a drag reorders on every pointer move,
// and fresh buffers of megabytes cost more in page faults and clearing than the passes themselves.
struct ReorderScratch {
    std::vector<NoteRef> sorted;
    std::vector<NoteRef> merged;
    std::vector<size_t> runs;
    std::vector<size_t> next;
    Orv::SArray<Track::NoteEvent*> notes;
};

// thread_local, so each thread keeps its own buffers and reorders on different threads never share
// them.
ReorderScratch& Scratch() {
    thread_local ReorderScratch scratch;
    return scratch;
}

} // namespace

void Project::reorder() {
    // Counts start from zero; with no tracks they stay 0, and only the markers can set the end.
    markModified();
    m_noteCount = 0;
    m_validNoteCount = 0;
    m_maxTick = 0;
    uint32_t lastNoteTick = 0;

    if (!m_tracks.empty()) {
        // Duplicate layers: per channel id, the last note seen in each of 16 layers of each key.
        std::map<uint32_t, std::unique_ptr<LayerTable>> tables;
        // Sized once before any pointer is taken: each NoteRef points at its track's view, which a
        // reallocation would move.
        std::vector<TrackView> views(m_tracks.size());
        ReorderScratch& scratch = Scratch();
        std::vector<NoteRef>& sorted = scratch.sorted;
        sorted.clear();
        size_t total = 0;
        for (const auto& [id, track] : m_tracks) {
            total += track->m_events.size();
        }
        // total counts every event, not only notes, so it bounds the note count and push_back
        // never reallocates.
        sorted.reserve(total);

        // Each track's tick chain is sorted (tick, then event id); the chains, in track id order, are sorted
        // stably by tick, so the notes come by tick, then track id, then event id.
        size_t index = 0;
        std::vector<size_t>& runs = scratch.runs; // where each track's run starts in `sorted`
        runs.clear();
        for (auto& [id, track] : m_tracks) {
            runs.push_back(sorted.size());
            // The track's own chain must be sorted before it is read as a run.
            track->reorderEvents();
            TrackView& view = views[index++];
            const Channel* const channel = track->getChannel();
            view.channelId = track->getChannelID();
            view.range = channel->getActualRange();
            view.pizzicato = channel->getActualNoteTriggerMode() == ENoteTriggerMode::Pizzicato;
            for (Track::Event* event = track->getSortedFirstEvent(); event != nullptr; event = event->getNextEvent()) {
                if (event->getType() == Track::Event::Type::Note) {
                    sorted.push_back({event->getTick(), static_cast<Track::NoteEvent*>(event), &view});
                }
            }
        }
        // The runs are sorted already: merging neighbours pairwise, the earlier run first on equal ticks, is the
        // stable sort by tick in O(n log tracks).
        runs.push_back(sorted.size());
        // runs now holds each run's start plus the end offset, so run i spans [runs[i],
        // runs[i+1]).
        std::vector<NoteRef>& merged = scratch.merged;
        // merged is as long as sorted, and the swap after each pass keeps both the same length.
        merged.resize(sorted.size());
        const auto byTick = [](const NoteRef& a, const NoteRef& b) { return a.tick < b.tick; };
        // Each pass halves the number of runs until one is left. Five tracks go 5, 3, 2, 1 in
        // three passes; with one track no pass runs.
        while (runs.size() > 2) {
            std::vector<size_t>& next = scratch.next;
            next.clear();
            size_t r = 0;
            for (; r + 2 < runs.size(); r += 2) {
                // std::merge takes from the first range on equal ticks, which keeps the lower
                // track id first.
                std::merge(sorted.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                           sorted.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                           sorted.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                           sorted.begin() + static_cast<std::ptrdiff_t>(runs[r + 2]),
                           merged.begin() + static_cast<std::ptrdiff_t>(runs[r]), byTick);
                next.push_back(runs[r]);
            }
            if (r + 1 < runs.size()) { // an odd run left over: copied as it is
                std::copy(sorted.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                          sorted.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]),
                          merged.begin() + static_cast<std::ptrdiff_t>(runs[r]));
                next.push_back(runs[r]);
            }
            // The end offset always closes the list.
            next.push_back(runs.back());
            sorted.swap(merged);
            runs.swap(next);
        }

        for (const NoteRef& ref : sorted) {
            Track::NoteEvent* const note = ref.note;
            // Every note is reset to layer 0 first, so a note on an unplayable key keeps 0.
            note->setDuplicateID(0);
            const int key = note->getKey().number();
            // Keys above 127 count as unplayable. A range entry is the number of layers the key
            // offers, capped at 16 below.
            const int slots = key <= 127 ? ref.view->range[key] : 0;
            if (slots <= 0) {
                continue;
            }
            const int layers = std::min(slots, 16);
            TrackView* const view = ref.view;
            // A table is made on first use for each channel id and shared by every track on that
            // channel, since their views look up the same map entry.
            if (view->layers == nullptr) {
                auto& table = tables[view->channelId];
                if (!table) {
                    table = std::make_unique<LayerTable>(); // value-initialised: every entry empty
                }
                view->layers = table.get();
            }
            LayerTable& table = *view->layers;
            int chosen = -1;
            // The lowest layer that has never held a note wins. Entries are never cleared, so once
            // every layer is used, each later note takes the layer whose last note started
            // earliest.
            for (int layer = 0; layer < layers; ++layer) {
                if (table[layer][key] == nullptr) {
                    chosen = layer;
                    break;
                }
            }
            if (chosen < 0) {
                // All layers taken: reuse the one whose last note is the oldest; ties go to the lowest layer.
                uint32_t oldestDistance = 0;
                for (int layer = 0; layer < layers; ++layer) {
                    // Never negative, since notes arrive in ascending tick order. On a key with 2
                    // layers, notes at 0, 10 and 20 take layers 0, 1 and then 0 again (distances
                    // 20 against 10).
                    const uint32_t distance = ref.tick - table[layer][key]->getTick();
                    if (chosen < 0 || distance > oldestDistance) {
                        chosen = layer;
                        oldestDistance = distance;
                    }
                }
            }
            note->setDuplicateID(chosen);
            table[chosen][key] = note;
        }

        if (m_instrument != nullptr) {
            // Reuses the thread's buffer; the instrument sees the notes in the same tick order.
            Orv::SArray<Track::NoteEvent*>& notes = scratch.notes;
            notes.clear();
            for (const NoteRef& ref : sorted) {
                notes.append(ref.note);
            }
            m_instrument->checkIssuesInOrder(notes);
        }

        for (const NoteRef& ref : sorted) {
            const Track::NoteEvent* const note = ref.note;
            ++m_noteCount;
            // hasIssue reflects the checks just run.
            if (!note->hasIssue()) {
                ++m_validNoteCount;
            }
            // As QvkEditorUtil::IsPizzicatoNote decides, with the channel's mode looked up once per track.
            if (note->getLength() == 0 || ref.view->pizzicato) {
                m_maxTick = std::max(m_maxTick, ref.tick);
                lastNoteTick = std::max(lastNoteTick, ref.tick);
            } else {
                // A sustained note at tick 100 with length 20 moves the end to 120, and its last
                // sounding tick is 119.
                m_maxTick = std::max(m_maxTick, ref.tick + note->getLength());
                lastNoteTick = std::max(lastNoteTick, ref.tick + note->getLength() - 1);
            }
        }
    }
    // Without an End marker, the end is where the last note stops.
    m_endTick = m_maxTick;
    m_lastNoteTick = lastNoteTick;

    m_hasEndMarker = false;
    std::multimap<uint32_t, TimeMarker*> markers;
    for (const auto& [id, marker] : m_timeMarkers) {
        markers.emplace(marker->getTick(), marker); // after equal ticks: ties keep id order
    }
    // The chain is rebuilt under m_mutex, with markers ordered by tick and ties by id.
    const std::lock_guard lock(m_mutex);
    m_sortedFirstTimeMarker = nullptr;
    TimeMarker* previous = nullptr;
    for (const auto& [tick, marker] : markers) {
        if (previous == nullptr) {
            m_sortedFirstTimeMarker = marker;
        } else {
            previous->m_next = marker;
        }
        previous = marker;
        // An End marker overrides both end ticks; with several, the last one in the chain wins.
        if (marker->getType() == TimeMarker::Type::End) {
            m_hasEndMarker = true;
            m_endTick = tick;
            m_lastNoteTick = tick;
        }
    }
    // Ends the chain, clearing any link left from an earlier order.
    if (previous != nullptr) {
        previous->m_next = nullptr;
    }
}

// --- Instrument and channels -------------------------------------------------------------------------------

void Project::setInstrument(Instrument* instrument) {
    // Null is refused: an assertion where asserts are active, a plain return otherwise.
    assert(instrument != nullptr);
    if (instrument == nullptr) {
        return;
    }
    markModified();
    // Passing the current instrument again keeps it alive and only relinks and reorders.
    if (m_instrument != nullptr && m_instrument != instrument) {
        m_instrument->destroy();
    }
    m_instrument = instrument;
    m_instrument->setProject(this);
    // reorder reruns the instrument's checks over every note.
    reorder();
}

void Project::setInstrumentClass(Orv::SClass* instrumentClass) {
    markModified();
    // A class outside Instrument's hierarchy, or a failed creation, keeps the old instrument;
    // reorder runs in every case.
    if (instrumentClass != nullptr && instrumentClass->isDescendantOf(Instrument::StaticClass())) {
        // Made before the old one goes, so that a failed creation leaves the project with an instrument.
        Orv::SDynamicObject* const object = instrumentClass->newInstance();
        auto* const instrument = dynamic_cast<Instrument*>(object);
        if (instrument != nullptr) {
            if (m_instrument != nullptr) {
                m_instrument->destroy();
            }
            m_instrument = instrument;
            m_instrument->setProject(this);
        } else if (object != nullptr) {
            // An object of the class that is not an Instrument is destroyed rather than kept.
            object->destroy();
        }
    }
    reorder();
}

void Project::updateChannelsTimbre() {
    for (auto& [id, channel] : m_channels) {
        // Each call takes the project's lock itself.
        channel->updateTimbre();
    }
}

// True when any channel in the id map reports unsafe settings.
bool Project::volumeSafetyCheck() const {
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const auto& entry) { return entry.second->volumeSafetyCheck(); });
}

// --- Text, flags and housekeeping --------------------------------------------------------------------------

void Project::addIgnoreIssue(const Orv::U8String& key) {
    // Duplicates are kept; removeIgnoreIssue drops every copy.
    m_ignoreIssues.append(key);
}

bool Project::hasIgnoreIssues(const Orv::U8String& key) const {
    return std::any_of(m_ignoreIssues.begin(), m_ignoreIssues.end(),
                       [&key](const Orv::U8String& entry) { return entry == key; });
}

// remove_if then erase drops every entry equal to key; an absent key changes nothing.
void Project::removeIgnoreIssue(const Orv::U8String& key) {
    Orv::U8String* const kept = std::remove_if(m_ignoreIssues.begin(), m_ignoreIssues.end(),
                                               [&key](const Orv::U8String& entry) { return entry == key; });
    m_ignoreIssues.erase(kept, m_ignoreIssues.end());
}

void Project::setShowInfoOnOpening(bool show) {
    m_showInfoOnOpening = show;
    markModified();
}

void Project::setTitle(Orv::U8String title) {
    m_title = title;
    markModified();
}

void Project::setSubtitle(Orv::U8String subtitle) {
    m_subtitle = subtitle;
    markModified();
}

void Project::setComments(Orv::U8String comments) {
    m_comments = comments;
    markModified();
}

} // namespace Qvk
