/*
 * Declares the command that swaps a comment marker's text, keeping the marker's id together with
 * the new and previous text.
 */
#pragma once

#include "orvcore/string/U8String.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// Changes the text of a comment marker.
class CMD_SetCommentMarkerData : public Command {
public:
    CMD_SetCommentMarkerData(Project::CommentMarker* marker, const Orv::U8String& text);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "set CommentMarker data"; }

private:
    Orv::U8String m_newText;
    // Filled by execute and written back by undo; it stays empty until the first execute.
    Orv::U8String m_oldText;
    uint32_t m_markerId = 0;
};

} // namespace Qvk
