#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/project/Track.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvk {

// Copied notes on the system clipboard, under their own target so that they go from one instance of the
// program to another. The block, little-endian, written field by field with every padding byte 0:
//   0  14 bytes  tag "QVK_NOTES_DATA", or "QVK_NOTEP_DATA" for notes copied in an example project
//   14 4 bytes   n, the number of records
//   18 n records of 20 bytes: tick relative to the earliest copied note (4), length (4), key (1),
//      padding (3), velocity as a float (4), the note's spare byte (1), padding (3)
// A block is read only when it is exactly 18 + 20 n bytes long and every record holds a note the model can
// keep (a tick and a length below 2^31, a key up to 127, a velocity in 0..1); anything else reads as
// nothing at all. Notes of an example project paste only while an example project is open, so that the
// read-only examples do not leak into the user's own projects. GUI thread (the clipboard layer serialises).
namespace NoteClipboard {

inline constexpr char FormatName[] = "application/x-quavertonwick-notes";
inline constexpr char Tag[] = "QVK_NOTES_DATA";
inline constexpr char ExampleTag[] = "QVK_NOTEP_DATA";
inline constexpr size_t TagSize = 14;
inline constexpr size_t HeaderSize = 18;
inline constexpr size_t RecordSize = 20;

// The block for `records` (ticks already relative), tagged for an example project or not.
std::vector<uint8_t> EncodeBlock(const Track::RawNoteData* records, size_t count, bool example);
// The records of `block`, appended to `out` (ticks relative); false, and nothing appended, when the block is
// malformed or is an example block while `exampleProjectOpen` is false.
bool DecodeBlock(const uint8_t* block, size_t size, bool exampleProjectOpen, Orv::SArray<Track::RawNoteData>& out);
// Moves the relative ticks of `records` to start at `tick`, in place; false, and nothing changed, when a
// note would start or end past Track::Event::LastTick there.
bool PlaceAt(Orv::SArray<Track::RawNoteData>& records, uint32_t tick);

} // namespace NoteClipboard

// Puts the notes on the clipboard (ticks made relative to the earliest of them, in array order); tagged as
// example notes when the open project is an example project. The clipboard's earlier content goes (an X11
// selection has one owner). 1 when the clipboard took the block, 0 otherwise.
int CopyNotesToClipboard(const Orv::SArray<Track::NoteEvent*>& notes);
// Appends the records of the clipboard's note block to `out`, ticks still relative; nothing when the
// clipboard holds no acceptable block.
void PasteNotesFromClipboard(Orv::SArray<Track::RawNoteData>& out);

} // namespace Qvk
