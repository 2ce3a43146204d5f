#pragma once

#include "qvkeditor/commands/Command.h"

namespace Qvk {

// Sets the project's base tempo.
class CMD_SetBPM : public Command {
public:
    // bpm: quarter notes per minute.
    explicit CMD_SetBPM(float bpm) : m_newBpm(bpm) {}

protected:
    // Both hold the player's lock: the audio thread reads the tempo.
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "set bpm"; }

private:
    float m_newBpm = 120.0f;
    float m_oldBpm = 120.0f;
};

} // namespace Qvk
