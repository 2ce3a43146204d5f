/*
 * Removes a time marker by id under a scope that re-sorts and rewinds, moving ownership into
 * m_held. Undo hands the same object back to the project under that id. Both directions do nothing
 * when the handler has no project.
 */
#include "qvkeditor/commands/CMD_RemoveTimeMarker.h"

#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

CMD_RemoveTimeMarker::CMD_RemoveTimeMarker(Project::TimeMarker* marker) : m_markerId(marker->getId()) {}

CMD_RemoveTimeMarker::CMD_RemoveTimeMarker(const CMD_RemoveTimeMarker& other)
    : Command(other), m_markerId(other.m_markerId) {}

CMD_RemoveTimeMarker& CMD_RemoveTimeMarker::operator=(const CMD_RemoveTimeMarker& other) {
    if (this != &other) {
        m_markerId = other.m_markerId;
        // Assignment drops any held marker instead of sharing the source's.
        m_held.reset();
    }
    return *this;
}

CMD_RemoveTimeMarker::~CMD_RemoveTimeMarker() = default;

CommandResult CMD_RemoveTimeMarker::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
    // If removeTimeMaker returns null, m_held is empty and undo adds nothing.
    m_held.reset(project->removeTimeMaker(m_markerId));
    return CommandResult();
}

void CMD_RemoveTimeMarker::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder | EditorCommandHandler::Rewind);
    if (m_held != nullptr) {
        project->addTimeMaker(m_held.get(), m_markerId);
        // Ownership is released only once the marker reports this project as its own. If the add
        // did not take, m_held still owns the marker and frees it later.
        if (m_held->getProject() == project) {
            static_cast<void>(m_held.release()); // the project owns it again
        }
    }
}

} // namespace Qvk
