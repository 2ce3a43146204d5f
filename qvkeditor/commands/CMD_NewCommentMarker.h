#pragma once

#include "orvcore/string/U8String.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// Adds a comment marker.
class CMD_NewCommentMarker : public Command {
public:
    class ReturnValue : public CommandReturnValueObj {
    public:
        explicit ReturnValue(Project::CommentMarker* marker_) : marker(marker_) {}
        Project::CommentMarker* marker = nullptr; // owned by the project
    };

    CMD_NewCommentMarker(unsigned int tick, const Orv::U8String& text);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    // Removes and destroys the marker; a redo makes a new marker object under the same id.
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "new CommentMarker"; }

private:
    uint32_t m_tick = 0;
    Orv::U8String m_text;
    uint32_t m_markerId = 0xFFFFFFFFu;
};

} // namespace Qvk
