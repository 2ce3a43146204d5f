#include "qvkeditor/commands/CMD_SetBPM.h"

#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <mutex>

namespace Qvk {

CommandResult CMD_SetBPM::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    const std::lock_guard<Player> guard(*handler->getPlayer());
    m_oldBpm = project->getBpm();
    project->setBpm(m_newBpm);
    return CommandResult();
}

void CMD_SetBPM::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    const std::lock_guard<Player> guard(*handler->getPlayer());
    project->setBpm(m_oldBpm);
}

} // namespace Qvk
