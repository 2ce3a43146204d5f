#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

// Selects or unselects the given notes. Takes no lock: only selection state changes.
class CMD_NoteSelectOperation : public Command {
public:
    enum Type : int32_t {
        Select = 0,
        Unselect = 1,
        // any other value: the command does nothing
    };
    struct NoteInfo {
        uint32_t eventId = 0;
        uint32_t trackId = 0;
    };

    // Records the first `count` notes of `notes` (each in a track).
    CMD_NoteSelectOperation(Track::NoteEvent** notes, int count, Type type);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "note select operation"; }

private:
    void apply(EditorCommandHandler* handler, bool select);

    Orv::SArray<NoteInfo> m_notes;
    Type m_type = Select;
};

} // namespace Qvk
