#pragma once

#include "orvcore/container/SArray.h"
#include "qvkeditor/commands/Command.h"

namespace Qvk {

// Commands run while a batch was open in the editor, undone and redone as one. Owns its commands. Only
// the editor makes batches.
class CommandBatch : public Command {
public:
    // Destroys the held commands, first to last.
    ~CommandBatch() override;
    CommandBatch(const CommandBatch&) = delete;
    CommandBatch& operator=(const CommandBatch&) = delete;

    int getCommandCount() const { return m_commands.size(); }

protected:
    // Executes the held commands first to last; their results are dropped. Returns an empty result.
    CommandResult execute(EditorCommandHandler* handler) override;
    // Undoes the held commands last to first.
    void undo(EditorCommandHandler* handler) override;
    const char* name() override { return "command batch"; }

private:
    friend class Editor;

    CommandBatch() = default;
    // Takes ownership of a command that has already been executed.
    void addCommand(Command* command) { m_commands.append(command); }

    Orv::SArray<Command*> m_commands;
};

} // namespace Qvk
