/*
 * Removes a channel by id through ProjectItemCommandUtil::ExecuteRemove, which keeps it in m_held.
 * UndoRemove restores it under the same id. Only the id is taken from the constructor's pointer.
 */
#include "qvkeditor/commands/CMD_RemoveChannel.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

CMD_RemoveChannel::CMD_RemoveChannel(Channel* channel) : m_channelId(channel->getId()) {}

CMD_RemoveChannel::CMD_RemoveChannel(const CMD_RemoveChannel& other) : Command(other), m_channelId(other.m_channelId) {}

// Assignment takes the id and drops any held channel rather than sharing the source's.
CMD_RemoveChannel& CMD_RemoveChannel::operator=(const CMD_RemoveChannel& other) {
    if (this != &other) {
        m_channelId = other.m_channelId;
        m_held.reset();
    }
    return *this;
}

CMD_RemoveChannel::~CMD_RemoveChannel() = default;

// The result is empty, because removal returns nothing to the caller.
CommandResult CMD_RemoveChannel::execute(EditorCommandHandler* handler) {
    ProjectItemCommandUtil::ExecuteRemove(*handler, m_held, m_channelId);
    return CommandResult();
}

void CMD_RemoveChannel::undo(EditorCommandHandler* handler) {
    // The channel's tracks leave the fallback channel: their layers and issue flags change back.
    ProjectItemCommandUtil::UndoRemove(*handler, m_held, m_channelId);
}

} // namespace Qvk
