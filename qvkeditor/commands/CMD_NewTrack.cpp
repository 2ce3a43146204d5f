#include "qvkeditor/commands/CMD_NewTrack.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"
#include "qvkeditor/project/Track.h"

namespace Qvk {

CMD_NewTrack::CMD_NewTrack() = default;

CMD_NewTrack::CMD_NewTrack(const CMD_NewTrack& other) : Command(other), m_trackId(other.m_trackId) {}

CMD_NewTrack& CMD_NewTrack::operator=(const CMD_NewTrack& other) {
    if (this != &other) {
        m_trackId = other.m_trackId;
        m_held.reset();
    }
    return *this;
}

CMD_NewTrack::~CMD_NewTrack() = default;

CommandResult CMD_NewTrack::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Track* const added = handler->edit(EditorCommandHandler::LockOnly, [&] {
        return ProjectItemCommandUtil::AddHeldOrNew(
            m_held, m_trackId, [project](Track* track, uint32_t id) { return project->addTrack(track, id); });
    });
    return CommandResult(new RetrunValue(added));
}

void CMD_NewTrack::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::ClearPlayingAfter);
    Track* const track = project->removeTrack(static_cast<int>(m_trackId));
    if (track != nullptr) {
        handler->dropFromSelection(track);
        m_held.reset(track);
    }
}

} // namespace Qvk
