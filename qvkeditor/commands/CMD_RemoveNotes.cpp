/*
 * Removes notes from their tracks and brings them back on undo. The constructor records each note
 * as a track id and an event id. Execute looks each note up again, detaches it, and moves its
 * pointer into m_transfers. The command owns that pointer until undo re-adds the note or
 * destroyHeld frees it. Undo works in removal order and empties m_transfers whatever the outcome.
 */
#include "qvkeditor/commands/CMD_RemoveNotes.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

// Ids are stored instead of pointers, so execute finds the notes as they are when it runs.
CMD_RemoveNotes::CMD_RemoveNotes(const Orv::SArray<Track::NoteEvent*>& notes) {
    for (const Track::NoteEvent* note : notes) {
        m_notes.append(NoteInfo{note->getTrack()->getId(), static_cast<uint32_t>(note->getId())});
    }
}

CMD_RemoveNotes::CMD_RemoveNotes(const CMD_RemoveNotes& other) : Command(other), m_notes(other.m_notes) {}

// Held notes are destroyed before the list is replaced, because the source's held notes are never
// shared.
CMD_RemoveNotes& CMD_RemoveNotes::operator=(const CMD_RemoveNotes& other) {
    if (this != &other) {
        destroyHeld();
        m_notes = other.m_notes;
    }
    return *this;
}

CMD_RemoveNotes::~CMD_RemoveNotes() {
    destroyHeld();
}

// Frees every note still held. The destructor and assignment use it.
void CMD_RemoveNotes::destroyHeld() {
    for (const TransferInfo& transfer : m_transfers) {
        delete transfer.note;
    }
    m_transfers.clear();
}

CommandResult CMD_RemoveNotes::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::ClearPlayingFirst |
                                                              EditorCommandHandler::Reorder |
                                                              EditorCommandHandler::Rewind);
    Orv::SArray<Track::NoteEvent*> removed;
    for (const NoteInfo& info : m_notes) {
        // A note already gone is logged and skipped. It gets no transfer entry, so undo never
        // tries to restore it.
        Track::NoteEvent* const note = CommandTargets::FindNote(handler, info.trackId, info.eventId);
        if (note == nullptr) {
            CommandTargets::LogMissing("note", info.eventId);
            continue;
        }
        // The transfer records the note before removeEvent detaches it, so ownership passes to the
        // command.
        m_transfers.append(TransferInfo{info.trackId, note});
        note->getTrack()->removeEvent(note);
        removed.append(note);
    }
    // The selection must not keep a note the project no longer holds.
    handler->dropFromSelection(removed);
    return CommandResult();
}

void CMD_RemoveNotes::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    // Restoring re-sorts and rewinds the same way removal did.
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
    for (const TransferInfo& transfer : m_transfers) {
        Track* const track = project->getTrack(transfer.trackId);
        const uint32_t id = static_cast<uint32_t>(transfer.note->getId());
        // A note goes back only if its track still exists and addEvent grants exactly the old id.
        if (track == nullptr || track->addEvent(transfer.note, id) != id) {
            // Nowhere to go back to: the note cannot be restored.
            Orv::SConsole::Get()->log(
                Orv::U8String::Format("CMD_RemoveNotes::undo() Note [%u] of track [%u] cannot be restored", id,
                                      transfer.trackId),
                Orv::ELogType::Error);
            // m_transfers is cleared below, so a note that cannot be restored is deleted here or
            // nothing would free it.
            delete transfer.note;
        }
    }
    // Cleared so that destroyHeld, run later by the destructor, finds nothing to delete.
    m_transfers.clear();
}

} // namespace Qvk
