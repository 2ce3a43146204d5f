/*
 * Clears the note selection while recording each selected note's event and track ids, so undo can
 * look the notes up and select them again in the recorded order.
 */
#include "qvkeditor/commands/CMD_UnselectAllNote.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

CommandResult CMD_UnselectAllNote::execute(EditorCommandHandler* handler) {
    const Orv::SArray<Track::NoteEvent*>& selected = handler->getSelectedNotes();
    if (selected.empty()) {
        return CommandResult();
    }
    m_notes.clear();
    for (const Track::NoteEvent* note : selected) {
        // Notes with no track are skipped, since they could not be found again by id.
        if (note->getTrack() == nullptr) {
            continue;
        }
        m_notes.append(NoteInfo{static_cast<uint32_t>(note->getId()), note->getTrack()->getId()});
    }
    handler->unselectAllNotes();
    return CommandResult();
}

void CMD_UnselectAllNote::undo(EditorCommandHandler* handler) {
    for (const NoteInfo& info : m_notes) {
        handler->selectNote(CommandTargets::FindNote(handler, info.trackId, info.eventId));
    }
}

} // namespace Qvk
