#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/ENoteType.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// Adds a tempo and/or time-signature marker. With leaveUnsorted the project is not re-sorted nor the
// player rewound (for bulk additions that end with one sorting command); the undo skips both as well.
class CMD_NewBPMAndTimeSignatureMarker : public Command {
public:
    class ReturnValue : public CommandReturnValueObj {
    public:
        explicit ReturnValue(Project::BPMAndTimeSignatureMarker* marker_) : marker(marker_) {}
        Project::BPMAndTimeSignatureMarker* marker = nullptr; // owned by the project
    };

    // tick: ticks from the song start; bpm: quarter notes per minute; stepsPerBar: the note value of a beat.
    CMD_NewBPMAndTimeSignatureMarker(unsigned int tick, bool hasBpm, float bpm, bool hasTimeSignature,
                                     short beatsPerBar, ENoteType stepsPerBar, bool leaveUnsorted);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    // Removes and destroys the marker; a redo makes a new marker object under the same id.
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "new BPMAndTimeSignatureMarker"; }

private:
    bool m_leaveUnsorted = false;
    uint32_t m_tick = 0;
    bool m_hasBpm = false;
    float m_bpm = 60.0f;
    bool m_hasTimeSignature = false;
    int16_t m_beatsPerBar = 4;
    ENoteType m_stepsPerBar = ENoteType::Quarter;
    uint32_t m_markerId = 0xFFFFFFFFu;
};

} // namespace Qvk
