#pragma once

#include <cstdint>

namespace Qvk {

class Editor;

// Stretches notes in time about the earliest of them: each note's distance from the earliest start and its
// length are multiplied by the factor (single precision, truncated to whole ticks). The targets are the
// selection when it holds at least two notes, else every note. All changes go into one undoable move
// command, also when there is nothing to move. GUI thread only.
namespace NoteScaling {

enum class Result {
    Applied,
    ZeroFactor, // refused: every note would fall onto the earliest start
    OutOfRange, // refused: a note would end past the last tick a note keeps (or the factor is not a usable number)
    NoProject,
};

// What scaling makes of one note, given the earliest start among the targets. A note that had a length
// keeps at least one tick. False when the note would end past the
// last tick a note keeps.
bool ScaleNote(uint32_t tick, uint32_t length, uint32_t earliest, float factor, uint32_t& newTick, uint32_t& newLength);

// Scales the target notes of the editor's open project. A refused scale changes nothing and runs no command.
Result Scale(Editor& editor, float factor);

// The text a refusal is shown with; null for Applied and NoProject.
const char* RefusalText(Result result);

} // namespace NoteScaling
} // namespace Qvk
