/*
 * Sets the project tempo inside a lock-only edit scope and saves the previous value first so that
 * undo can write it back. Both directions do nothing without a project.
 */
#include "qvkeditor/commands/CMD_SetBPM.h"

#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

CommandResult CMD_SetBPM::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::LockOnly);
    // The old tempo is read on each execute, so a redo saves whatever tempo is current at that
    // moment.
    m_oldBpm = project->getBpm();
    project->setBpm(m_newBpm);
    return CommandResult();
}

void CMD_SetBPM::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::LockOnly);
    project->setBpm(m_oldBpm);
}

} // namespace Qvk
