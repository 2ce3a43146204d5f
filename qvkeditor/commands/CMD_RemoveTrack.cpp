#include "qvkeditor/commands/CMD_RemoveTrack.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

CMD_RemoveTrack::CMD_RemoveTrack(Track* track) : m_trackId(track->getId()) {}

CMD_RemoveTrack::CMD_RemoveTrack(const CMD_RemoveTrack& other) : Command(other), m_trackId(other.m_trackId) {}

CMD_RemoveTrack& CMD_RemoveTrack::operator=(const CMD_RemoveTrack& other) {
    if (this != &other) {
        m_trackId = other.m_trackId;
        m_held.reset();
    }
    return *this;
}

CMD_RemoveTrack::~CMD_RemoveTrack() = default;

CommandResult CMD_RemoveTrack::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    ProjectItemCommandUtil::ChangeWithPlaybackRebuilt(*handler, [&] {
        Track* const track = project->removeTrack(static_cast<int>(m_trackId));
        if (track != nullptr) {
            // The selection must not keep a track (or its notes) that the project no longer holds.
            handler->dropFromSelection(track);
            m_held.reset(track);
        }
    });
    return CommandResult();
}

void CMD_RemoveTrack::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    ProjectItemCommandUtil::ChangeWithPlaybackRebuilt(*handler, [&] {
        ProjectItemCommandUtil::Restore(m_held, m_trackId,
                                        [project](Track* track, uint32_t id) { return project->addTrack(track, id); });
    });
}

} // namespace Qvk
