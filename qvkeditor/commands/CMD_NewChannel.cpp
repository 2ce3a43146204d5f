/*
 * Adds a channel through ProjectItemCommandUtil, sharing the held object and the channel id
 * between execute and undo.
 */
#include "qvkeditor/commands/CMD_NewChannel.h"

#include "qvkeditor/commands/ProjectItemCommandUtil.h"
#include "qvkeditor/editor/EditorCommandHandler.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"

namespace Qvk {

CMD_NewChannel::CMD_NewChannel() = default;

// A copy takes only the channel id and starts with nothing held.
CMD_NewChannel::CMD_NewChannel(const CMD_NewChannel& other) : Command(other), m_channelId(other.m_channelId) {}

// Assignment takes the other's id and drops any object this command held.
CMD_NewChannel& CMD_NewChannel::operator=(const CMD_NewChannel& other) {
    if (this != &other) {
        m_channelId = other.m_channelId;
        m_held.reset();
    }
    return *this;
}

CMD_NewChannel::~CMD_NewChannel() = default;

CommandResult CMD_NewChannel::execute(EditorCommandHandler* handler) {
    // The held object and id are passed by reference so undo works on what execute left there.
    return ProjectItemCommandUtil::ExecuteNew<RetrunValue>(*handler, m_held, m_channelId);
}

void CMD_NewChannel::undo(EditorCommandHandler* handler) {
    ProjectItemCommandUtil::UndoNew(*handler, m_held, m_channelId);
}

} // namespace Qvk
