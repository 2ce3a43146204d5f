/*
 * Records notes as track-and-event id pairs and looks each one up again on every call to select or
 * unselect it. Undo applies the opposite operation to the same notes. The command returns an empty
 * result.
 */
#include "qvkeditor/commands/CMD_NoteSelectOperation.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

// Ids are taken here, so the command keeps no note pointers; only the first count entries of notes
// are read.
CMD_NoteSelectOperation::CMD_NoteSelectOperation(Track::NoteEvent** notes, int count, Type type) : m_type(type) {
    for (int i = 0; i < count; ++i) {
        m_notes.append(NoteInfo{static_cast<uint32_t>(notes[i]->getId()), notes[i]->getTrack()->getId()});
    }
}

void CMD_NoteSelectOperation::apply(EditorCommandHandler* handler, bool select) {
    // Unselecting goes in one pass over the selection: one search per note would make a large one quadratic.
    Orv::SArray<Track::NoteEvent*> unselected;
    for (const NoteInfo& info : m_notes) {
        Track::NoteEvent* const note = CommandTargets::FindNote(handler, info.trackId, info.eventId);
        if (select) {
            handler->selectNote(note);
        } else if (note != nullptr) {
            unselected.append(note);
        }
    }
    // All notes to unselect go to unselectNotes in one call.
    if (!select) {
        handler->unselectNotes(unselected);
    }
}

CommandResult CMD_NoteSelectOperation::execute(EditorCommandHandler* handler) {
    if (m_type == Select || m_type == Unselect) {
        apply(handler, m_type == Select);
    }
    return CommandResult();
}

void CMD_NoteSelectOperation::undo(EditorCommandHandler* handler) {
    if (m_type == Select || m_type == Unselect) {
        // Undo inverts the operation: an executed Select unselects the notes, and an executed
        // Unselect selects them again.
        apply(handler, m_type != Select);
    }
}

} // namespace Qvk
