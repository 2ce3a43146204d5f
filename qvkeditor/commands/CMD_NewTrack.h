#pragma once

#include "qvkeditor/commands/Command.h"

#include <cstdint>
#include <memory>

namespace Qvk {

class Track;

// Adds a track with default settings. Undo takes it out and holds it; redo puts the same track back
// under the same id.
class CMD_NewTrack : public Command {
public:
    class RetrunValue : public CommandReturnValueObj {
    public:
        explicit RetrunValue(Track* track_) : track(track_) {}
        Track* track = nullptr; // owned by the project
    };

    CMD_NewTrack();
    // Copies the id only: a copy holds no track.
    CMD_NewTrack(const CMD_NewTrack& other);
    CMD_NewTrack& operator=(const CMD_NewTrack& other);
    ~CMD_NewTrack() override;

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "new track"; }

private:
    uint32_t m_trackId = 0xFFFFFFFFu;
    std::unique_ptr<Track> m_held; // while undone
};

} // namespace Qvk
