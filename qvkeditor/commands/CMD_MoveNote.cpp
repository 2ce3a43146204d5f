/*
 * Changes note data and changes it back. The constructor turns each note pointer into its track id
 * and event id and stores the note's current and target raw data. execute and undo both go through
 * apply, which looks every note up again and writes either the new or the old data.
 */
#include "qvkeditor/commands/CMD_MoveNote.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

CMD_MoveNote::CMD_MoveNote(const Orv::SArray<MoveInfo>& moves) {
    for (const MoveInfo& move : moves) {
        Info info;
        // The note's track is dereferenced, so every note passed in must already belong to a
        // track.
        info.trackId = move.note->getTrack()->getId();
        info.eventId = static_cast<uint32_t>(move.note->getId());
        info.oldData = move.note->toRawData();
        info.newData = move.data;
        m_infos.append(info);
    }
}

CommandResult CMD_MoveNote::execute(EditorCommandHandler* handler) {
    apply(handler, Direction::Forward);
    return CommandResult();
}

void CMD_MoveNote::undo(EditorCommandHandler* handler) {
    apply(handler, Direction::Back);
}

void CMD_MoveNote::apply(EditorCommandHandler* handler, Direction direction) {
    if (handler->getProject() == nullptr) {
        return;
    }
    // One scope with the Reorder and Rewind flags covers all the notes.
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
    for (const Info& info : m_infos) {
        Track::NoteEvent* const note = CommandTargets::FindNote(handler, info.trackId, info.eventId);
        // A note that is gone is logged and skipped; the remaining notes are still changed.
        if (note == nullptr) {
            CommandTargets::LogMissing("note", info.eventId);
            continue;
        }
        note->setInfoFromRawData(direction == Direction::Forward ? info.newData : info.oldData);
    }
}

} // namespace Qvk
