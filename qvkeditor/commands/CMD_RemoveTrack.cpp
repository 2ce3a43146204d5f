/*
 * Removes a track by id through ProjectItemCommandUtil::ExecuteRemove and restores it through
 * UndoRemove. Both calls are handed m_held and m_trackId, and the constructor keeps only the
 * track's id.
 */
#include "qvkeditor/commands/CMD_RemoveTrack.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

CMD_RemoveTrack::CMD_RemoveTrack(Track* track) : m_trackId(track->getId()) {}

CMD_RemoveTrack::CMD_RemoveTrack(const CMD_RemoveTrack& other) : Command(other), m_trackId(other.m_trackId) {}

// Assignment takes the id and discards any held track instead of sharing the source's.
CMD_RemoveTrack& CMD_RemoveTrack::operator=(const CMD_RemoveTrack& other) {
    if (this != &other) {
        m_trackId = other.m_trackId;
        m_held.reset();
    }
    return *this;
}

CMD_RemoveTrack::~CMD_RemoveTrack() = default;

CommandResult CMD_RemoveTrack::execute(EditorCommandHandler* handler) {
    ProjectItemCommandUtil::ExecuteRemove(*handler, m_held, m_trackId);
    return CommandResult();
}

void CMD_RemoveTrack::undo(EditorCommandHandler* handler) {
    ProjectItemCommandUtil::UndoRemove(*handler, m_held, m_trackId);
}

} // namespace Qvk
