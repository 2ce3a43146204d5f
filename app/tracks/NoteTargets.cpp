/*
 * Picks the notes a note command works on: the selected notes when enough of them are usable, else
 * every note of the project.
 */
#include "app/tracks/NoteTargets.h"

#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Project.h"

#include <unordered_set>

namespace Qvk {

std::vector<Track::NoteEvent*> CollectTargetNotes(const Editor& editor, size_t minimumSelected) {
    std::vector<Track::NoteEvent*> notes;
    const Project* project = editor.getProject();
    if (project == nullptr) {
        return notes;
    }
    // The selection may list a note twice; a note that left its track cannot be moved.
    std::unordered_set<const Track::NoteEvent*> seen;
    for (Track::NoteEvent* note : editor.getSelectedNotes()) {
        if (note != nullptr && !note->isRemoved() && seen.insert(note).second) {
            notes.push_back(note);
        }
    }
    // With minimumSelected 2, one usable selected note falls back to all notes; the emptiness test
    // makes a minimum of 0 fall back too when nothing is selected.
    if (notes.size() >= minimumSelected && !notes.empty()) {
        return notes;
    }
    notes.clear();
    for (Track* track : project->getTracks()) {
        for (Track::Event* event : track->getEvents()) {
            if (event->getType() == Track::Event::Type::Note) {
                notes.push_back(static_cast<Track::NoteEvent*>(event));
            }
        }
    }
    return notes;
}

} // namespace Qvk
