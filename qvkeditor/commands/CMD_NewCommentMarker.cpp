/*
 * Adds a comment marker built from the stored tick and text through MarkerCommandUtil::AddNew,
 * passing m_markerId along with it. Undo gives the same m_markerId to RemoveNew, so both
 * directions name the marker by id and not by pointer.
 */
#include "qvkeditor/commands/CMD_NewCommentMarker.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"

#include <memory>

namespace Qvk {

CMD_NewCommentMarker::CMD_NewCommentMarker(unsigned int tick, const Orv::U8String& text) : m_tick(tick), m_text(text) {}

CommandResult CMD_NewCommentMarker::execute(EditorCommandHandler* handler) {
    // The lambda builds the marker and returns it as a unique_ptr, so AddNew receives it with sole
    // ownership.
    return MarkerCommandUtil::AddNew<ReturnValue>(handler, m_markerId, false, [this] {
        auto marker = std::make_unique<Project::CommentMarker>();
        marker->setText(m_text);
        marker->setTick(m_tick);
        return marker;
    });
}

void CMD_NewCommentMarker::undo(EditorCommandHandler* handler) {
    MarkerCommandUtil::RemoveNew(handler, m_markerId, false);
}

} // namespace Qvk
