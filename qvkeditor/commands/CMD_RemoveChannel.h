#pragma once

#include "qvkeditor/commands/Command.h"

#include <cstdint>
#include <memory>

namespace Qvk {

class Channel;

// Takes a channel out of the project (with its effects) and holds it while executed; undo puts it back
// under its id. Tracks of the channel play through the fallback channel meanwhile.
class CMD_RemoveChannel : public Command {
public:
    explicit CMD_RemoveChannel(Channel* channel);
    // Copies the id only: a copy holds no channel.
    CMD_RemoveChannel(const CMD_RemoveChannel& other);
    CMD_RemoveChannel& operator=(const CMD_RemoveChannel& other);
    ~CMD_RemoveChannel() override;

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;

private:
    uint32_t m_channelId = 0;
    std::unique_ptr<Channel> m_held; // while executed
};

} // namespace Qvk
