#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

// Takes notes out of their tracks. While executed the command holds (owns) the removed notes; undo puts
// each back into its own track under its own id.
class CMD_RemoveNotes : public Command {
public:
    struct NoteInfo {
        uint32_t trackId = 0;
        uint32_t eventId = 0;
    };
    struct TransferInfo {
        uint32_t trackId = 0;
        Track::NoteEvent* note = nullptr; // detached, owned by the command
    };

    // Every note must be in a track.
    explicit CMD_RemoveNotes(const Orv::SArray<Track::NoteEvent*>& notes);
    // Copies the note list only: a copy holds no removed notes.
    CMD_RemoveNotes(const CMD_RemoveNotes& other);
    CMD_RemoveNotes& operator=(const CMD_RemoveNotes& other);
    // Destroys the notes it holds.
    ~CMD_RemoveNotes() override;

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "remove notes"; }

private:
    void destroyHeld();

    Orv::SArray<NoteInfo> m_notes;
    Orv::SArray<TransferInfo> m_transfers;
};

} // namespace Qvk
