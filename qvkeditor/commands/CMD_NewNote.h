#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

// Adds notes to one track. Redo re-creates the notes under the ids they got the first time.
class CMD_NewNote : public Command {
public:
    struct Info {
        Track::RawNoteData data;
        uint32_t eventId = 0xFFFFFFFFu; // the id the note got; -1 until first executed
    };

    // The notes created by one execution, in the order of the command's note list.
    class ReturnValue : public CommandReturnValueObj {
    public:
        Orv::SArray<Track::NoteEvent*> notes;
    };

    CMD_NewNote(Track* track, const Orv::SArray<Track::RawNoteData>& notes);

    // Takes the current data of the notes this command created, so that a redo re-creates them as they
    // are now (for gestures that changed the new notes directly).
    void updateInfo(Editor* editor);

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "new note"; }

private:
    uint32_t m_trackId = 0;
    Orv::SArray<Info> m_infos;
};

} // namespace Qvk
