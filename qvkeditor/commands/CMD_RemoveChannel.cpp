#include "qvkeditor/commands/CMD_RemoveChannel.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

CMD_RemoveChannel::CMD_RemoveChannel(Channel* channel) : m_channelId(channel->getId()) {}

CMD_RemoveChannel::CMD_RemoveChannel(const CMD_RemoveChannel& other) : Command(other), m_channelId(other.m_channelId) {}

CMD_RemoveChannel& CMD_RemoveChannel::operator=(const CMD_RemoveChannel& other) {
    if (this != &other) {
        m_channelId = other.m_channelId;
        m_held.reset();
    }
    return *this;
}

CMD_RemoveChannel::~CMD_RemoveChannel() = default;

CommandResult CMD_RemoveChannel::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    ProjectItemCommandUtil::ChangeWithPlaybackRebuilt(
        *handler, [&] { m_held.reset(project->removeChannel(static_cast<int>(m_channelId))); });
    return CommandResult();
}

void CMD_RemoveChannel::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    // The channel's tracks leave the fallback channel: their layers and issue flags change back.
    ProjectItemCommandUtil::ChangeWithPlaybackRebuilt(*handler, [&] {
        ProjectItemCommandUtil::Restore(
            m_held, m_channelId, [project](Channel* channel, uint32_t id) { return project->addChannel(channel, id); });
    });
}

} // namespace Qvk
