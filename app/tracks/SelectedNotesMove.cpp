/*
 * Moves the selected notes to another track. It first drops duplicate entries from the selection
 * into parallel note and data arrays, then records three commands in order: unselect every note,
 * remove the collected notes, and create notes of the same data in the target track.
 */
#include "app/tracks/SelectedNotesMove.h"

#include "qvkeditor/commands/CMD_NewNote.h"
#include "qvkeditor/commands/CMD_RemoveNotes.h"
#include "qvkeditor/commands/CMD_UnselectAllNote.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/project/Track.h"

#include <unordered_set>

namespace Qvk {

uint32_t MoveSelectedNotesToTrack(Editor& editor, Track* track) {
    if (track == nullptr || track->isSelected() || editor.getSelectedNotes().empty()) {
        return 0;
    }
    // The selection may list a note more than once: each note moves once.
    Orv::SArray<Track::NoteEvent*> notes;
    Orv::SArray<Track::RawNoteData> data;
    std::unordered_set<const Track::NoteEvent*> seen;
    for (Track::NoteEvent* note : editor.getSelectedNotes()) {
        if (seen.insert(note).second) {
            notes.append(note);
            // The data is read here, before the remove command takes these notes out of their
            // tracks.
            data.append(note->toRawData());
        }
    }
    // Unselecting comes first, so the selection no longer lists the notes that the next command
    // removes.
    editor.executeCommand(CMD_UnselectAllNote(), true);
    editor.executeCommand(CMD_RemoveNotes(notes), true);
    editor.executeCommand(CMD_NewNote(track, data), true);
    return static_cast<uint32_t>(notes.size());
}

} // namespace Qvk
