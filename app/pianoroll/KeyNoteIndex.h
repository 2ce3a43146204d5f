#pragma once

#include "app/pianoroll/LargestEndTable.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Qvk {

// The notes of one track by key and time, for the pointer's questions (which notes of this row lie near this
// tick, which notes lie in this box) without walking the whole track: per key the notes sorted by start
// tick, with a sparse table of the largest end over every run of 2^k notes, so that a query costs O(log n)
// plus O(1) per note found, however long the notes are. Results of one key come in ascending event id (the
// track's event order). Built from a track, it holds pointers into it: rebuild it when the track's times
// version moves (edits of a key alone call Track::markTimesChanged). GUI thread.
class KeyNoteIndex {
public:
    void build(const Track& track);
    // Appends the notes of `key` (0..127) whose span [tick, tick + length] meets [from, to] (ticks), in
    // ascending id order.
    void query(int key, double from, double to, std::vector<Track::NoteEvent*>& out) const;
    uint64_t builtVersion() const { return m_version; }
    bool built() const { return m_built; }

private:
    struct Entry {
        double start;
        double end;
        Track::NoteEvent* note;
    };

    std::vector<Entry> m_entries;   // grouped by key, each group by start tick
    uint32_t m_key_begin[129] = {}; // first entry of each key; [128]: of any key above 127
    LargestEndTable m_largest_end;
    uint64_t m_version = 0;
    bool m_built = false;
    mutable std::vector<uint32_t> m_stack;
    mutable std::vector<uint32_t> m_found;
};

// One KeyNoteIndex per track, rebuilt when the track's times version moved. Pointers to tracks that left the
// project are never followed: an entry is found only through a live track. GUI thread.
class KeyNoteIndexCache {
public:
    const KeyNoteIndex& get(const Track& track);
    void clear() { m_indexes.clear(); }

private:
    std::unordered_map<const Track*, KeyNoteIndex> m_indexes;
};

} // namespace Qvk
