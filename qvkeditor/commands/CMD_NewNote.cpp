/*
 * Adds notes to one track from raw note data and takes them out again on undo. The track is looked
 * up by id on each call. m_infos pairs each note's data with the event id it received. Execute
 * passes the stored id on, so a redo asks for the same ids, and undo removes by those ids.
 * updateInfo can refresh the stored data from the live notes between runs. Undo deletes the
 * removed events only after its edit scope has closed and the selection has been cleared of them.
 */
#include "qvkeditor/commands/CMD_NewNote.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/editor/ProjectAccess.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

// Only the track's id and copies of the note data are kept, not the pointers.
CMD_NewNote::CMD_NewNote(Track* track, const Orv::SArray<Track::RawNoteData>& notes) : m_trackId(track->getId()) {
    for (const Track::RawNoteData& data : notes) {
        Info info;
        info.data = data;
        m_infos.append(info);
    }
}

// Reads each created note back by its stored id. An id that finds no note event keeps its old
// data. The method does nothing when there is no project or no track.
void CMD_NewNote::updateInfo(Editor* editor) {
    Project* const project = ProjectAccess(editor).getProject();
    Track* const track = project != nullptr ? project->getTrack(m_trackId) : nullptr;
    if (track == nullptr) {
        return;
    }
    for (Info& info : m_infos) {
        Track::Event* const event = track->getEvent(info.eventId);
        if (event != nullptr && event->getType() == Track::Event::Type::Note) {
            info.data = static_cast<Track::NoteEvent*>(event)->toRawData();
        }
    }
}

CommandResult CMD_NewNote::execute(EditorCommandHandler* handler) {
    // The return value is wrapped before the track lookup, so a missing track still yields a
    // result with an empty note list.
    auto* const created = new ReturnValue();
    CommandResult result(created);
    Track* const track = CommandTargets::FindTrack(handler, m_trackId);
    if (track == nullptr) {
        CommandTargets::LogMissing("track", m_trackId);
        return result;
    }
    {
        const EditorCommandHandler::EditScope scope(*handler,
                                                    EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
        for (Info& info : m_infos) {
            auto* const note = new Track::NoteEvent(info.data);
            // The stored id goes to addEvent, and the id it returns is kept for undo and for later
            // redos.
            const uint32_t id = track->addEvent(note, info.eventId);
            if (id == 0xFFFFFFFFu) {
                // The id is taken by a note this command does not own: keep ours out and let a later redo
                // take a fresh id, so that the undo never removes the other note.
                delete note;
                info.eventId = 0xFFFFFFFFu;
                continue;
            }
            created->notes.append(note);
            info.eventId = id;
        }
    }
    return result;
}

// Events are collected under the scope and deleted after it, so the selection has dropped them
// before they are freed.
void CMD_NewNote::undo(EditorCommandHandler* handler) {
    Track* const track = CommandTargets::FindTrack(handler, m_trackId);
    if (track == nullptr) {
        CommandTargets::LogMissing("track", m_trackId);
        return;
    }
    Orv::SArray<Track::Event*> removed;
    {
        const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder |
                                                                  EditorCommandHandler::ClearPlayingAfter);
        Orv::SArray<Track::NoteEvent*> notes;
        for (const Info& info : m_infos) {
            // Ids that remove nothing are skipped.
            Track::Event* const event = track->removeEvent(static_cast<int>(info.eventId));
            if (event == nullptr) {
                continue;
            }
            // Only note events go to the selection update, but every removed event is deleted
            // below.
            if (event->getType() == Track::Event::Type::Note) {
                notes.append(static_cast<Track::NoteEvent*>(event));
            }
            removed.append(event);
        }
        handler->dropFromSelection(notes);
    }
    for (Track::Event* event : removed) {
        delete event;
    }
}

} // namespace Qvk
