#pragma once

#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

class EditorCommandHandler;

// How commands find their targets again: by id on the editor's open project. Every lookup gives null
// when the project, the track, the event or the marker is not there (or is of another kind).
class CommandTargets {
public:
    CommandTargets() = delete;

    static Track* FindTrack(const EditorCommandHandler* handler, uint32_t trackId);
    static Track::NoteEvent* FindNote(const EditorCommandHandler* handler, uint32_t trackId, uint32_t eventId);
    static Project::TimeMarker* FindMarker(const EditorCommandHandler* handler, uint32_t markerId);

    // Logs that a command did not find its target (the project changed behind the history's back).
    static void LogMissing(const char* what, uint32_t id);
};

} // namespace Qvk
