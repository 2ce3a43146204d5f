#pragma once

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Project.h"

#include <cstdint>

namespace Qvk {

// Changes the five settings of a tempo and time-signature marker. Neither direction re-sorts the project
// or rewinds the player.
class CMD_SetBPMAndTimeSignatureMarkerData : public Command {
public:
    CMD_SetBPMAndTimeSignatureMarkerData(Project::BPMAndTimeSignatureMarker* marker,
                                         Project::RawBPMAndTimeSignatureMarkerData data);

protected:
    // Both hold the player's lock: the audio thread reads the tempo.
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "set BPMAndTimeSignatureMarker data"; }

private:
    Project::RawBPMAndTimeSignatureMarkerData m_newData;
    Project::RawBPMAndTimeSignatureMarkerData m_oldData;
    uint32_t m_markerId = 0;
};

} // namespace Qvk
