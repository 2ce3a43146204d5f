/*
 * Adds an end marker at the stored tick through MarkerCommandUtil::AddNew, passing m_markerId.
 * Undo hands that same id to RemoveNew.
 */
#include "qvkeditor/commands/CMD_NewEndMarker.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"

#include <memory>

namespace Qvk {

CMD_NewEndMarker::CMD_NewEndMarker(unsigned int tick) : m_tick(tick) {}

CommandResult CMD_NewEndMarker::execute(EditorCommandHandler* handler) {
    // Only the tick is set, because an end marker carries no text.
    return MarkerCommandUtil::AddNew<ReturnValue>(handler, m_markerId, false, [this] {
        auto marker = std::make_unique<Project::EndMarker>();
        marker->setTick(m_tick);
        return marker;
    });
}

void CMD_NewEndMarker::undo(EditorCommandHandler* handler) {
    MarkerCommandUtil::RemoveNew(handler, m_markerId, false);
}

} // namespace Qvk
