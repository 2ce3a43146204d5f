#pragma once

#include <cstdint>

namespace Qvk {

class Editor;
class Track;

// Moves the editor's selected notes into `track`: unselects every note, removes the selected notes from
// their tracks and creates notes of the same data in `track`, as three recorded commands. The caller opens
// the command batch that makes them one undo step (and shows what it wants to show). Nothing happens when
// `track` is null, is selected itself, or no note is selected. Returns the number of notes moved. UI thread.
uint32_t MoveSelectedNotesToTrack(Editor& editor, Track* track);

} // namespace Qvk
