#include "qvkeditor/project/Track.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Qvk {

namespace {

constexpr uint32_t TopBit = 0x80000000u;

// Ticks and lengths are unsigned, but a value with the top bit set is a negative number gone through an
// unsigned parameter: store 0 rather than a tick two billion ticks away.
uint32_t clampTopBit(uint32_t value) {
    return (value & TopBit) != 0 ? 0 : value;
}

// The project's lock for the scope, when there is a project.
class ProjectLock {
public:
    explicit ProjectLock(Project* project) : m_project(project) {
        if (m_project != nullptr) {
            m_project->lock();
        }
    }
    ~ProjectLock() {
        if (m_project != nullptr) {
            m_project->unlock();
        }
    }
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

private:
    Project* m_project;
};

} // namespace

// --- Track -------------------------------------------------------------------------------------------------

Track::~Track() {
    for (auto& [id, event] : m_events) {
        delete event;
    }
}

void Track::notifyConfigChanged() {
    if (m_configChangedCallBack) {
        m_configChangedCallBack();
    }
}

void Track::markProjectModified() {
    if (m_project != nullptr) {
        m_project->markModified();
    }
}

void Track::setArrangeId(int arrangeId) {
    m_arrangeId = arrangeId;
    notifyConfigChanged();
    markProjectModified();
}

void Track::setChannelID(uint32_t channelId) {
    m_channelId = channelId;
    notifyConfigChanged();
    markProjectModified();
}

void Track::setColorId(uint8_t colorId) {
    m_colorId = colorId;
    notifyConfigChanged();
    markProjectModified();
}

void Track::setMute(bool mute) {
    m_mute = mute;
    notifyConfigChanged();
    markProjectModified();
}

void Track::setName(const Orv::U8String& name) {
    m_name = name;
    notifyConfigChanged();
    markProjectModified();
}

Channel* Track::getChannel() const {
    if (m_project == nullptr) {
        return nullptr;
    }
    Channel* const channel = m_project->getChannel(m_channelId);
    return channel != nullptr ? channel : m_project->getFallbackChannel();
}

namespace {

// Shared by all tracks so that a version is never handed out twice, even to a track made at the address of
// a deleted one.
std::atomic<uint64_t> TimesVersionSource{0};

} // namespace

Track::Track() : m_timesVersion(TimesVersionSource.fetch_add(1, std::memory_order_relaxed) + 1) {}

void Track::markTimesChanged() {
    m_timesVersion = TimesVersionSource.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t Track::addEvent(Event* event, uint32_t id) {
    if (event == nullptr) {
        return Project::AutoId;
    }
    if (m_project != nullptr) {
        m_project->markModified();
    }
    const ProjectLock lock(m_project);
    if (id == Project::AutoId) {
        return storeWithNextId(event);
    }
    if (m_events.contains(id)) {
        Orv::SConsole::Get()->log(Orv::U8String::Format("Track::addEvent() The id [%d] already exists!", id),
                                  Orv::ELogType::Error);
        return Project::AutoId;
    }
    event->m_track = this;
    event->m_id = static_cast<int32_t>(id);
    m_events.emplace(id, event);
    markTimesChanged();
    return id;
}

uint32_t Track::storeWithNextId(Event* event) {
    // Past the largest id in use the counter cannot collide, and the event goes to the end of the map; below it,
    // explicit ids may have taken the counter's next values, which must not be handed out a second time.
    const bool pastLargest = m_events.empty() || m_nextEventId > m_events.rbegin()->first;
    if (!pastLargest) {
        while (m_events.contains(m_nextEventId)) {
            ++m_nextEventId;
        }
    }
    if (m_nextEventId == Project::AutoId) {
        m_nextEventId = 0;
        while (m_events.contains(m_nextEventId)) {
            ++m_nextEventId;
        }
    }
    const uint32_t id = m_nextEventId++;
    markTimesChanged();
    event->m_track = this;
    event->m_id = static_cast<int32_t>(id);
    const bool atEnd = m_events.empty() || id > m_events.rbegin()->first;
    if (atEnd) {
        m_events.emplace_hint(m_events.end(), id, event);
    } else {
        m_events.emplace(id, event);
    }
    return id;
}

void Track::adoptEvents(std::span<Event* const> events) {
    if (events.empty()) {
        return;
    }
    if (m_project != nullptr) {
        m_project->markModified();
    }
    const ProjectLock lock(m_project);
    for (Event* const event : events) {
        if (event != nullptr) {
            storeWithNextId(event);
        }
    }
}

Track::Event* Track::getEvent(uint32_t id) const {
    const auto found = m_events.find(id);
    return found != m_events.end() ? found->second : nullptr;
}

Orv::SArray<Track::Event*> Track::getEvents() const {
    Orv::SArray<Event*> events;
    for (const auto& [id, event] : m_events) {
        events.append(event);
    }
    return events;
}

uint32_t Track::getEventsCount(uint32_t /*unused*/) const {
    return static_cast<uint32_t>(m_events.size());
}

Track::Event* Track::removeEvent(int id) {
    if (m_project != nullptr) {
        m_project->markModified();
    }
    const ProjectLock lock(m_project);
    const auto found = m_events.find(static_cast<uint32_t>(id));
    if (found == m_events.end()) {
        return nullptr;
    }
    Event* const event = found->second;
    event->m_track = nullptr;
    m_events.erase(found);
    markTimesChanged();
    // Keep the tick chain free of events the track no longer owns until the next reorder.
    if (m_sortedFirstEvent == event) {
        m_sortedFirstEvent = event->m_next;
    } else {
        for (Event* previous = m_sortedFirstEvent; previous != nullptr; previous = previous->m_next) {
            if (previous->m_next == event) {
                previous->m_next = event->m_next;
                break;
            }
        }
    }
    return event;
}

void Track::removeEvent(Event* event) {
    if (event == nullptr || event->m_track != this) {
        return;
    }
    removeEvent(event->m_id);
}

void Track::reorderEvents() {
    // The chain depends only on the events' ticks and ids: while neither moved, it stands as built.
    if (m_sortedVersion == m_timesVersion) {
        return;
    }
    m_sortedVersion = m_timesVersion;
    if (m_events.empty()) {
        const ProjectLock lock(m_project);
        m_sortedFirstEvent = nullptr;
        return;
    }
    std::vector<Event*> sorted;
    sorted.reserve(m_events.size());
    for (const auto& [id, event] : m_events) {
        sorted.push_back(event);
    }
    const auto byTick = [](const Event* a, const Event* b) { return a->m_tick < b->m_tick; };
    // Notes are mostly added in time order: then the id order already is the chain.
    if (!std::is_sorted(sorted.begin(), sorted.end(), byTick)) {
        std::stable_sort(sorted.begin(), sorted.end(), byTick);
    }
    const ProjectLock lock(m_project);
    m_sortedFirstEvent = sorted.front();
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        sorted[i]->m_next = sorted[i + 1];
    }
    sorted.back()->m_next = nullptr;
}

// --- Event -------------------------------------------------------------------------------------------------

Track::Event::Event(uint32_t tick) {
    setTick(tick);
}

Track::Event* Track::Event::clone() const {
    return new Event(*this);
}

void Track::Event::setTick(uint32_t tick) {
    m_tick = clampTopBit(tick);
    if (m_track != nullptr) {
        m_track->markTimesChanged();
    }
}

// --- NoteEvent ---------------------------------------------------------------------------------------------

Track::NoteEvent::NoteEvent(uint32_t key, int tick, uint32_t length)
    : Event(Type::Note, static_cast<uint32_t>(tick)), m_length(clampTopBit(length)), m_key(static_cast<uint8_t>(key)) {}

Track::NoteEvent::NoteEvent(const RawNoteData& data) : Event(Type::Note, 0) {
    setInfoFromRawData(data);
}

Track::Event* Track::NoteEvent::clone() const {
    return new NoteEvent(*this);
}

void Track::NoteEvent::setLength(uint32_t length) {
    m_length = clampTopBit(length);
    if (Track* track = getTrack()) {
        track->markTimesChanged();
    }
}

void Track::NoteEvent::setDuplicateID(int duplicateId) {
    m_duplicateId = static_cast<int8_t>(std::clamp(duplicateId, 0, 15));
}

Track::RawNoteData Track::NoteEvent::toRawData() const {
    RawNoteData data{};
    data.tick = getTick();
    data.length = m_length;
    data.key = m_key.number();
    data.velocity = m_velocity;
    data.spare = m_spare;
    return data;
}

void Track::NoteEvent::setInfoFromRawData(const RawNoteData& data) {
    setTick(data.tick);
    setLength(data.length);
    m_key = MidiKey(data.key);
    m_velocity = data.velocity;
}

} // namespace Qvk
