#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"

#include <cstdint>

namespace Qvk {

// Empties the note selection; undo selects the same notes again, in their previous order.
class CMD_UnselectAllNote : public Command {
public:
    struct NoteInfo {
        uint32_t eventId = 0;
        uint32_t trackId = 0;
    };

    CMD_UnselectAllNote() = default;

protected:
    // With an empty selection nothing happens (the recorded list stays as it was).
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "unselect all note"; }

private:
    Orv::SArray<NoteInfo> m_notes;
};

} // namespace Qvk
