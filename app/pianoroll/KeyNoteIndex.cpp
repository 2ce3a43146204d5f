#include "app/pianoroll/KeyNoteIndex.h"

#include <algorithm>

namespace Qvk {

void KeyNoteIndex::build(const Track& track) {
    m_version = track.getTimesVersion();
    m_built = true;
    m_entries.clear();
    m_largest_end.clear();
    const Orv::SArray<Track::Event*> events = track.getEvents();
    m_entries.reserve(static_cast<size_t>(events.size()));
    for (Track::Event* event : events) {
        if (event->getType() != Track::Event::Type::Note) {
            continue;
        }
        auto* note = static_cast<Track::NoteEvent*>(event);
        const double start = note->getTick();
        m_entries.push_back(Entry{start, start + note->getLength(), note});
    }
    // By key, then start; equal starts keep the id order of the walk above.
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const int ka = a.note->getKey().number();
        const int kb = b.note->getKey().number();
        return ka != kb ? ka < kb : a.start < b.start;
    });
    const auto count = static_cast<uint32_t>(m_entries.size());
    uint32_t at = 0;
    for (int key = 0; key <= 128; ++key) {
        while (at < count && m_entries[at].note->getKey().number() < key) {
            ++at;
        }
        m_key_begin[key] = at;
    }
    m_largest_end.build(count, [this](uint32_t i) { return m_entries[i].end; });
}

void KeyNoteIndex::query(int key, double from, double to, std::vector<Track::NoteEvent*>& out) const {
    if (key < 0 || key > 127 || m_entries.empty()) {
        return;
    }
    const auto first = m_entries.begin() + m_key_begin[key];
    const auto last = m_entries.begin() + m_key_begin[key + 1];
    // Candidates start at or before `to`; of those, the ones ending at or after `from`, found by splitting
    // ranges at their largest end: one step per note found plus at most one per dropped range.
    const auto past = std::upper_bound(first, last, to, [](double value, const Entry& e) { return value < e.start; });
    m_found.clear();
    m_largest_end.report(
        m_key_begin[key], static_cast<uint32_t>(past - m_entries.begin()), from,
        [this](uint32_t i) { return m_entries[i].end; }, m_found, m_stack);
    const size_t start = out.size();
    for (uint32_t i : m_found) {
        out.push_back(m_entries[i].note);
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
              [](const Track::NoteEvent* a, const Track::NoteEvent* b) { return a->getId() < b->getId(); });
}

const KeyNoteIndex& KeyNoteIndexCache::get(const Track& track) {
    KeyNoteIndex& index = m_indexes[&track];
    if (!index.built() || index.builtVersion() != track.getTimesVersion()) {
        index.build(track);
    }
    return index;
}

} // namespace Qvk
