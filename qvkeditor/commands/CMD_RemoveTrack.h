#pragma once

#include "qvkeditor/commands/Command.h"

#include <cstdint>
#include <memory>

namespace Qvk {

class Track;

// Takes a track out of the project (with its notes) and holds it while executed; undo puts it back under
// its id.
class CMD_RemoveTrack : public Command {
public:
    explicit CMD_RemoveTrack(Track* track);
    // Copies the id only: a copy holds no track.
    CMD_RemoveTrack(const CMD_RemoveTrack& other);
    CMD_RemoveTrack& operator=(const CMD_RemoveTrack& other);
    ~CMD_RemoveTrack() override;

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;

private:
    uint32_t m_trackId = 0;
    std::unique_ptr<Track> m_held; // while executed
};

} // namespace Qvk
