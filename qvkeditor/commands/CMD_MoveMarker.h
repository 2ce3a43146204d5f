#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// Moves a marker to another tick. Its execute and undo are public: the marker views run them directly
// while the user drags.
class CMD_MoveMarker : public Command {
public:
    // newTick: ticks from the song start.
    CMD_MoveMarker(Project::TimeMarker* marker, unsigned int newTick);

    // Both hold the player's lock: the audio thread reads the marker positions.
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;

private:
    uint32_t m_markerId = 0;
    uint32_t m_oldTick = 0;
    uint32_t m_newTick = 0;
};

} // namespace Qvk
