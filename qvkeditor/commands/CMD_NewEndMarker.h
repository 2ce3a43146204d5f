#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// Adds an end marker, which fixes the end of the song.
class CMD_NewEndMarker : public Command {
public:
    class ReturnValue : public CommandReturnValueObj {
    public:
        explicit ReturnValue(Project::EndMarker* marker_) : marker(marker_) {}
        Project::EndMarker* marker = nullptr; // owned by the project
    };

    explicit CMD_NewEndMarker(unsigned int tick);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    // Removes and destroys the marker; a redo makes a new marker object under the same id.
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "new EndMarker"; }

private:
    uint32_t m_tick = 0;
    uint32_t m_markerId = 0xFFFFFFFFu;
};

} // namespace Qvk
