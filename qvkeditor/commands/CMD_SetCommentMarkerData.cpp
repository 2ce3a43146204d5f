#include "qvkeditor/commands/CMD_SetCommentMarkerData.h"

#include "qvkeditor/commands/CommandTargets.h"
#include "qvkeditor/editor/EditorCommandHandler.h"

namespace Qvk {

namespace {

Project::CommentMarker* FindCommentMarker(const EditorCommandHandler* handler, uint32_t markerId) {
    Project::TimeMarker* const marker = CommandTargets::FindMarker(handler, markerId);
    if (marker == nullptr || marker->getType() != Project::TimeMarker::Type::Comment) {
        CommandTargets::LogMissing("comment marker", markerId);
        return nullptr;
    }
    return static_cast<Project::CommentMarker*>(marker);
}

} // namespace

CMD_SetCommentMarkerData::CMD_SetCommentMarkerData(Project::CommentMarker* marker, const Orv::U8String& text)
    : m_newText(text), m_markerId(marker->getId()) {}

CommandResult CMD_SetCommentMarkerData::execute(EditorCommandHandler* handler) {
    Project::CommentMarker* const marker = FindCommentMarker(handler, m_markerId);
    if (marker == nullptr) {
        return CommandResult();
    }
    // Markers are read on the audio thread; the text is changed under the same lock as the rest.
    handler->edit(EditorCommandHandler::LockOnly, [&] {
        m_oldText = marker->getText();
        marker->setText(m_newText);
    });
    handler->getProject()->markModified();
    return CommandResult();
}

void CMD_SetCommentMarkerData::undo(EditorCommandHandler* handler) {
    Project::CommentMarker* const marker = FindCommentMarker(handler, m_markerId);
    if (marker == nullptr) {
        return;
    }
    handler->edit(EditorCommandHandler::LockOnly, [&] { marker->setText(m_oldText); });
    handler->getProject()->markModified();
}

} // namespace Qvk
