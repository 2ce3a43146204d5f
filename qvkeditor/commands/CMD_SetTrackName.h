#pragma once

#include "orvcore/string/U8String.h"
#include "qvkeditor/commands/Command.h"

#include <cstdint>

namespace Qvk {

class Track;

// Renames a track.
class CMD_SetTrackName : public Command {
public:
    // Records the track's current name as the old name.
    CMD_SetTrackName(Track* track, const Orv::U8String& name);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "set track name"; }

private:
    uint32_t m_trackId = 0;
    Orv::U8String m_newName;
    Orv::U8String m_oldName;
};

} // namespace Qvk
