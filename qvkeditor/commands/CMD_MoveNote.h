#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"
#include "qvkeditor/project/Track.h"

#include <cstdint>

namespace Qvk {

// Changes the data (tick, length, key, velocity) of notes of one or more tracks.
class CMD_MoveNote : public Command {
public:
    // Input: a note and the data it is to take.
    struct MoveInfo {
        Track::NoteEvent* note = nullptr;
        Track::RawNoteData data;
    };
    struct Info {
        uint32_t trackId = 0;
        uint32_t eventId = 0;
        Track::RawNoteData oldData;
        Track::RawNoteData newData;
    };

    // Records each note's current data as its old data. Every note must be in a track.
    explicit CMD_MoveNote(const Orv::SArray<MoveInfo>& moves);

protected:
    // Both hold the player's lock: the audio thread reads the note data.
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "note move"; }

private:
    enum class Direction { Forward, Back };
    void apply(EditorCommandHandler* handler, Direction direction);

    Orv::SArray<Info> m_infos;
};

} // namespace Qvk
