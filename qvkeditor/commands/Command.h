#pragma once

#include "qvkeditor/commands/CommandReturnValueObj.h"
#include "qvkeditor/util/SharedPtr.h"

namespace Qvk {

class CommandBatch;
class CommandHistory;
class Editor;
class EditorCommandHandler;

using CommandResult = orvtrd::shared_ptr<CommandReturnValueObj>;

// An undoable change. A command records when it is built what it needs to find its targets again (ids,
// never pointers to objects that stay in the project), makes the change in execute and reverses it in
// undo; redo runs execute again on the same object. Objects a command takes out of the project are
// owned by the command while it holds them.
//
// Commands are built by the caller, run through Editor::executeCommandPtr and then owned by the editor's
// history. UI thread only.
class Command {
public:
    Command() = default;
    Command(const Command&) = default;
    Command& operator=(const Command&) = default;
    virtual ~Command() = default;

protected:
    friend class CommandBatch;
    friend class CommandHistory;
    friend class Editor;

    virtual CommandResult execute(EditorCommandHandler* handler) = 0;
    virtual void undo(EditorCommandHandler* handler) = 0;
    // A static text naming the command in the log.
    virtual const char* name() { return "none"; }
};

} // namespace Qvk
