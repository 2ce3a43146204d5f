/*
 * Changes a comment marker's text through MarkerCommandUtil::ChangeData, given the marker's id and
 * a lambda. Execute saves the current text before setting the new one, and undo sets the saved
 * text again.
 */
#include "qvkeditor/commands/CMD_SetCommentMarkerData.h"

#include "qvkeditor/commands/MarkerCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

CMD_SetCommentMarkerData::CMD_SetCommentMarkerData(Project::CommentMarker* marker, const Orv::U8String& text)
    : m_newText(text), m_markerId(marker->getId()) {}

CommandResult CMD_SetCommentMarkerData::execute(EditorCommandHandler* handler) {
    MarkerCommandUtil::ChangeData<Project::CommentMarker>(handler, m_markerId, [this](Project::CommentMarker& marker) {
        // Read on each execute, so a redo saves the text current at that moment.
        m_oldText = marker.getText();
        marker.setText(m_newText);
    });
    return CommandResult();
}

void CMD_SetCommentMarkerData::undo(EditorCommandHandler* handler) {
    MarkerCommandUtil::ChangeData<Project::CommentMarker>(
        handler, m_markerId, [this](Project::CommentMarker& marker) { marker.setText(m_oldText); });
}

} // namespace Qvk
