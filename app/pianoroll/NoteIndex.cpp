/*
 * Builds and queries a per-track list of notes ordered by start tick, with a LargestEndTable over
 * their ends, and caches one such index per track. A query takes the notes starting inside the
 * range as one slice found by binary search and asks the table only for earlier notes that reach
 * into it. Results come out in ascending id. The cache rebuilds an index when the track's times
 * version differs and drops indexes not fetched between two retainUsed calls.
 */
#include "app/pianoroll/NoteIndex.h"

#include <algorithm>

namespace Qvk {

void NoteIndex::build(const Track& track) {
    m_version = track.getTimesVersion();
    m_notes.clear();
    m_largest_end.clear();
    const Orv::SArray<Track::Event*> events = track.getEvents();
    m_notes.reserve(static_cast<size_t>(events.size()));
    for (Track::Event* event : events) {
        if (event->getType() != Track::Event::Type::Note) {
            continue;
        }
        auto* note = static_cast<Track::NoteEvent*>(event);
        const double start = note->getTick();
        m_notes.push_back(Entry{start, start + note->getLength(), note, note->getId()});
    }
    // Ids ascend in the event order: equal starts keep it.
    std::stable_sort(m_notes.begin(), m_notes.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
    // When true, start order and id order agree, so query can skip sorting by id.
    m_ids_ascend =
        std::is_sorted(m_notes.begin(), m_notes.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    const auto count = static_cast<uint32_t>(m_notes.size());
    m_largest_end.build(count, [this](uint32_t i) { return m_notes[i].end; });
}

void NoteIndex::report(uint32_t first, uint32_t last, double from, std::vector<uint32_t>& found) const {
    m_largest_end.report(
        first, last, from, [this](uint32_t i) { return m_notes[i].end; }, found, m_stack);
}

void NoteIndex::query(double from, double to, std::vector<Track::NoteEvent*>& out) const {
    if (m_notes.empty()) {
        return;
    }
    // Every note that starts in [from, to] is found; of those that start before `from`, the ones that end at or
    // after it.
    const auto inside = std::lower_bound(m_notes.begin(), m_notes.end(), from,
                                         [](const Entry& entry, double value) { return entry.start < value; });
    // Example: from 100, to 200, starts 50 (ending 150), 120 and 250: inside is index 1 and past
    // is index 2, and report over [0, 1) adds the note at 50.
    const auto past = std::upper_bound(inside, m_notes.end(), to,
                                       [](double value, const Entry& entry) { return value < entry.start; });
    // Notes in [first, last) need no end test, because they start within the range.
    const auto first = static_cast<uint32_t>(inside - m_notes.begin());
    const auto last = static_cast<uint32_t>(past - m_notes.begin());
    m_found.clear();
    report(0, first, from, m_found);
    if (m_ids_ascend) {
        // The start order is the event order: the few notes reaching in from the left, then the stretch.
        std::sort(m_found.begin(), m_found.end());
        // Every found note starts before `from` and every stretch note starts at or after it, so
        // with ascending ids this order is already id order.
        for (uint32_t i : m_found) {
            out.push_back(m_notes[i].note);
        }
        for (uint32_t i = first; i < last; ++i) {
            out.push_back(m_notes[i].note);
        }
        return;
    }
    for (uint32_t i = first; i < last; ++i) {
        m_found.push_back(i);
    }
    std::sort(m_found.begin(), m_found.end(), [this](uint32_t a, uint32_t b) { return m_notes[a].id < m_notes[b].id; });
    for (uint32_t i : m_found) {
        out.push_back(m_notes[i].note);
    }
}

const NoteIndex& NoteIndexCache::get(const Track& track) {
    Slot& slot = m_slots[&track];
    slot.used = true;
    if (slot.index.builtVersion() != track.getTimesVersion()) {
        slot.index.build(track);
    }
    return slot.index;
}

void NoteIndexCache::retainUsed() {
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (!it->second.used) {
            it = m_slots.erase(it);
        } else {
            // Cleared so that the next interval starts with no track marked as used.
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace Qvk
