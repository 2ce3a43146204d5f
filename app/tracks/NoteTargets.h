#pragma once

#include "qvkeditor/project/Track.h"

#include <cstddef>
#include <vector>

namespace Qvk {

class Editor;

// The notes an edit operation acts on: the editor's selection (each note once, in selection order) when it
// holds at least `minimumSelected` distinct notes, otherwise every note event of every track of the open
// project. Empty without a project. GUI thread only.
std::vector<Track::NoteEvent*> CollectTargetNotes(const Editor& editor, size_t minimumSelected);

} // namespace Qvk
