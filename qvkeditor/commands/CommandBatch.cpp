/*
 * Runs the batch's owned commands forward on execute and backward on undo, and deletes them when
 * the batch is destroyed.
 */
#include "qvkeditor/commands/CommandBatch.h"

namespace Qvk {

CommandBatch::~CommandBatch() {
    for (Command* command : m_commands) {
        delete command;
    }
}

CommandResult CommandBatch::execute(EditorCommandHandler* handler) {
    for (Command* command : m_commands) {
        command->execute(handler);
    }
    return CommandResult();
}

void CommandBatch::undo(EditorCommandHandler* handler) {
    // A signed index lets the loop stop after index 0.
    for (int i = m_commands.size() - 1; i >= 0; --i) {
        m_commands[static_cast<unsigned int>(i)]->undo(handler);
    }
}

} // namespace Qvk
