#include "qvkeditor/commands/CMD_RemoveChannel.h"

#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

#include <mutex>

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
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    player->clearPlayingData(false);
    m_held.reset(project->removeChannel(static_cast<int>(m_channelId)));
    project->reorder();
    player->rewind(false);
    return CommandResult();
}

void CMD_RemoveChannel::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    Player* const player = handler->getPlayer();
    const std::lock_guard<Player> guard(*player);
    player->clearPlayingData(false);
    if (m_held != nullptr && project->addChannel(m_held.get(), m_channelId) != Project::AutoId) {
        static_cast<void>(m_held.release()); // the project owns it again
    }
    // The channel's tracks leave the fallback channel: their layers and issue flags change back.
    project->reorder();
    player->rewind(false);
}

} // namespace Qvk
