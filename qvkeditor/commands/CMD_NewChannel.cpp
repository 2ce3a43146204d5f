#include "qvkeditor/commands/CMD_NewChannel.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

CMD_NewChannel::CMD_NewChannel() = default;

CMD_NewChannel::CMD_NewChannel(const CMD_NewChannel& other) : Command(other), m_channelId(other.m_channelId) {}

CMD_NewChannel& CMD_NewChannel::operator=(const CMD_NewChannel& other) {
    if (this != &other) {
        m_channelId = other.m_channelId;
        m_held.reset();
    }
    return *this;
}

CMD_NewChannel::~CMD_NewChannel() = default;

CommandResult CMD_NewChannel::execute(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return CommandResult();
    }
    Channel* const added = handler->edit(EditorCommandHandler::LockOnly, [&] {
        return ProjectItemCommandUtil::AddHeldOrNew(
            m_held, m_channelId, [project](Channel* channel, uint32_t id) { return project->addChannel(channel, id); });
    });
    return CommandResult(new RetrunValue(added));
}

void CMD_NewChannel::undo(EditorCommandHandler* handler) {
    Project* const project = handler->getProject();
    if (project == nullptr) {
        return;
    }
    const EditorCommandHandler::EditScope scope(*handler, EditorCommandHandler::LockOnly);
    Channel* const channel = project->removeChannel(static_cast<int>(m_channelId));
    if (channel != nullptr) {
        m_held.reset(channel);
    }
}

} // namespace Qvk
