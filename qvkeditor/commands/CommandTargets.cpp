/*
 * Resolves stored ids back to live project objects through the handler's current project, and logs
 * a warning when a command's target is missing.
 */
#include "qvkeditor/commands/CommandTargets.h"

#include "orvcore/log/SConsole.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

Track* CommandTargets::FindTrack(const EditorCommandHandler* handler, uint32_t trackId) {
    Project* const project = handler->getProject();
    return project != nullptr ? project->getTrack(trackId) : nullptr;
}

Track::NoteEvent* CommandTargets::FindNote(const EditorCommandHandler* handler, uint32_t trackId, uint32_t eventId) {
    Track* const track = FindTrack(handler, trackId);
    if (track == nullptr) {
        return nullptr;
    }
    Track::Event* const event = track->getEvent(eventId);
    // An id naming a non-note event gives null rather than a wrongly typed pointer, and this type
    // check makes the static_cast below valid.
    if (event == nullptr || event->getType() != Track::Event::Type::Note) {
        return nullptr;
    }
    return static_cast<Track::NoteEvent*>(event);
}

Project::TimeMarker* CommandTargets::FindMarker(const EditorCommandHandler* handler, uint32_t markerId) {
    Project* const project = handler->getProject();
    return project != nullptr ? project->getTimeMaker(markerId) : nullptr;
}

void CommandTargets::LogMissing(const char* what, uint32_t id) {
    // For example, LogMissing("track", 7) logs "Command: track [7] not found" as a warning.
    Orv::SConsole::Get()->log(Orv::U8String::Format("Command: %s [%u] not found", what, id), Orv::ELogType::Warning);
}

} // namespace Qvk
