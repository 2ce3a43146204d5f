#include "qvkeditor/commands/CMD_RemoveNotes.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Qvk {

CMD_RemoveNotes::CMD_RemoveNotes(const Orv::SArray<Track::NoteEvent*>& notes) {
    for (const Track::NoteEvent* note : notes) {
        m_notes.append(NoteInfo{note->getTrack()->getId(), static_cast<uint32_t>(note->getId())});
    }
}

CMD_RemoveNotes::CMD_RemoveNotes(const CMD_RemoveNotes& other) : Command(other), m_notes(other.m_notes) {}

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
    // Taken out per track in one walk each: one search of a long track per note would be quadratic.
    std::vector<std::pair<Track*, std::vector<uint32_t>>> perTrack;
    Orv::SArray<Track::NoteEvent*> removed;
    std::unordered_set<const Track::NoteEvent*> listed;
    for (const NoteInfo& info : m_notes) {
        Track::NoteEvent* const note = CommandTargets::FindNote(handler, info.trackId, info.eventId);
        if (note == nullptr || !listed.insert(note).second) {
            CommandTargets::LogMissing("note", info.eventId); // also a note listed twice: it is gone by then
            continue;
        }
        m_transfers.append(TransferInfo{info.trackId, note});
        removed.append(note);
        Track* const track = note->getTrack();
        auto group =
            std::find_if(perTrack.begin(), perTrack.end(), [track](const auto& g) { return g.first == track; });
        if (group == perTrack.end()) {
            perTrack.emplace_back(track, std::vector<uint32_t>());
            group = perTrack.end() - 1;
        }
        group->second.push_back(static_cast<uint32_t>(note->getId()));
    }
    Orv::SArray<Track::Event*> taken;
    for (auto& [track, ids] : perTrack) {
        track->removeEvents(ids, taken);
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
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
    for (const TransferInfo& transfer : m_transfers) {
        Track* const track = project->getTrack(transfer.trackId);
        const uint32_t id = static_cast<uint32_t>(transfer.note->getId());
        if (track == nullptr || track->addEvent(transfer.note, id) != id) {
            // Nowhere to go back to: the note cannot be restored.
            Orv::SConsole::Get()->log(
                Orv::U8String::Format("CMD_RemoveNotes::undo() Note [%u] of track [%u] cannot be restored", id,
                                      transfer.trackId),
                Orv::ELogType::Error);
            delete transfer.note;
        }
    }
    m_transfers.clear();
}

} // namespace Qvk
