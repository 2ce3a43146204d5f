#pragma once

#include "qvkeditor/commands/Command.h"

#include <cstdint>
#include <memory>

namespace Qvk {

class Channel;

// Adds a channel with default settings. Undo takes it out and holds it; redo puts the same channel back
// under the same id.
class CMD_NewChannel : public Command {
public:
    class RetrunValue : public CommandReturnValueObj {
    public:
        explicit RetrunValue(Channel* channel_) : channel(channel_) {}
        Channel* channel = nullptr; // owned by the project
    };

    CMD_NewChannel();
    // Copies the id only: a copy holds no channel.
    CMD_NewChannel(const CMD_NewChannel& other);
    CMD_NewChannel& operator=(const CMD_NewChannel& other);
    ~CMD_NewChannel() override;

protected:
    CommandResult execute(EditorCommandHandler* handler) override;
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "new channel"; }

private:
    uint32_t m_channelId = 0xFFFFFFFFu;
    std::unique_ptr<Channel> m_held; // while undone
};

} // namespace Qvk
