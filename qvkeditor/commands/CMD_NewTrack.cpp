/*
 * Hands both directions to ProjectItemCommandUtil's ExecuteNew and UndoNew, giving them m_held and
 * m_trackId. The copy operations take the id but never the held track, so two commands cannot own
 * one track.
 */
#include "qvkeditor/commands/CMD_NewTrack.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

CMD_NewTrack::CMD_NewTrack() = default;

CMD_NewTrack::CMD_NewTrack(const CMD_NewTrack& other) : Command(other), m_trackId(other.m_trackId) {}

// Assignment drops any track this command holds instead of sharing the source's.
CMD_NewTrack& CMD_NewTrack::operator=(const CMD_NewTrack& other) {
    if (this != &other) {
        m_trackId = other.m_trackId;
        m_held.reset();
    }
    return *this;
}

CMD_NewTrack::~CMD_NewTrack() = default;

CommandResult CMD_NewTrack::execute(EditorCommandHandler* handler) {
    return ProjectItemCommandUtil::ExecuteNew<RetrunValue>(*handler, m_held, m_trackId);
}

void CMD_NewTrack::undo(EditorCommandHandler* handler) {
    ProjectItemCommandUtil::UndoNew(*handler, m_held, m_trackId);
}

} // namespace Qvk
