#pragma once

#include "app/pianoroll/LargestEndTable.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Qvk {

// The notes of one track by their time span, for finding the notes in a range of ticks without walking the
// whole track: the notes sorted by start tick, with a sparse table of the largest end over every run of
// 2^k notes, so that a query costs O(log n) to find the notes that start before the range ends plus O(1)
// per note found, however long the notes are (one note spanning the whole song included): the notes that start
// inside the range are one stretch of the start order, only those that start before it are searched. Results
// come in
// the track's event order (ascending id), the order in which a walk of the track's events meets them.
// Built from a track, it holds pointers into it: rebuild (or drop) it when the track's times version moves.
// GUI thread.
class NoteIndex {
public:
    void build(const Track& track);
    // Appends to `out` every note whose span [tick, tick + length] meets [from, to] (ticks, to ≥ from).
    void query(double from, double to, std::vector<Track::NoteEvent*>& out) const;
    uint64_t builtVersion() const { return m_version; }
    size_t size() const { return m_notes.size(); }

private:
    struct Entry {
        double start;
        double end; // start + length
        Track::NoteEvent* note;
        int32_t id; // the note's, for the event order without reaching into the note
    };
    // The entry with the largest end among [first, last), by the sparse table.
    void report(uint32_t first, uint32_t last, double from, std::vector<uint32_t>& found) const;

    std::vector<Entry> m_notes; // by start tick
    LargestEndTable m_largest_end;
    uint64_t m_version = 0;
    bool m_ids_ascend = true; // the start order is the event order (as in a song written from left to right)
    mutable std::vector<uint32_t> m_found; // scratch of query
    mutable std::vector<uint32_t> m_stack; // scratch of report
};

// One index per track, rebuilt when a track's times version moved since it was built; indexes of tracks
// that were not asked for since the last `retain` are dropped there. GUI thread.
class NoteIndexCache {
public:
    // The track's index, up to date.
    const NoteIndex& get(const Track& track);
    // Keeps only the indexes of the tracks asked for since the previous call.
    void retainUsed();

private:
    struct Slot {
        NoteIndex index;
        bool used = false;
    };
    std::unordered_map<const Track*, Slot> m_slots;
};

} // namespace Qvk
