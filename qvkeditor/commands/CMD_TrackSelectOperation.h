#pragma once

#include "qvkeditor/commands/Command.h"

#include <cstdint>

namespace Qvk {

class Track;

// Selects or unselects a track (running its selected callback). Takes no lock.
class CMD_TrackSelectOperation : public Command {
public:
    enum Type : int32_t {
        Select = 0,
        Unselect = 1, // as any value other than 0
    };

    CMD_TrackSelectOperation(Track* track, Type type);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "track select operation"; }

private:
    void apply(EditorCommandHandler* handler, bool select);

    uint32_t m_trackId = 0;
    Type m_type = Select;
};

} // namespace Qvk
