/*
 * Moves a time marker and restores it on undo. The command keeps the marker's id, not its pointer,
 * and looks the marker up again on each call. execute records the current tick just before setting
 * the new one, and undo sets that recorded tick back.
 */
#include "qvkeditor/commands/CMD_MoveMarker.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

CMD_MoveMarker::CMD_MoveMarker(Project::TimeMarker* marker, unsigned int newTick)
    : m_markerId(marker->getId()), m_newTick(newTick) {}

CommandResult CMD_MoveMarker::execute(EditorCommandHandler* handler) {
    Project::TimeMarker* const marker = CommandTargets::FindMarker(handler, m_markerId);
    // A marker that cannot be found is logged, and execute returns an empty result with nothing
    // changed.
    if (marker == nullptr) {
        CommandTargets::LogMissing("time marker", m_markerId);
        return CommandResult();
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder);
    // The old tick is taken here, at execute, so undo restores the tick the marker had at the
    // latest run.
    m_oldTick = marker->getTick();
    marker->setTick(m_newTick);
    return CommandResult();
}

void CMD_MoveMarker::undo(EditorCommandHandler* handler) {
    Project::TimeMarker* const marker = CommandTargets::FindMarker(handler, m_markerId);
    if (marker == nullptr) {
        CommandTargets::LogMissing("time marker", m_markerId);
        return;
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::Reorder);
    marker->setTick(m_oldTick);
}

} // namespace Qvk
