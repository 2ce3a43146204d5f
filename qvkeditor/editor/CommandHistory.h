#pragma once

#include "orvcore/container/SArray.h"

namespace Qvk {

class Command;
class Editor;

// The editor's undo and redo lists. Owns every command in either list. UI thread only.
class CommandHistory {
public:
    explicit CommandHistory(Editor* editor) : m_editor(editor) {}
    // Destroys the commands still held.
    ~CommandHistory();
    CommandHistory(const CommandHistory&) = delete;
    CommandHistory& operator=(const CommandHistory&) = delete;

    // Appends an executed command to the undo list, drops the oldest entry when the list is now longer
    // than the editor's maximum (one entry per push at most), and destroys the redo list.
    void push(Command* command);
    // Destroys every command, each list from its end.
    void clear();

    // Oldest first.
    const Orv::SArray<Command*>& getUndoList() const { return m_undoList; }
    // The most recently undone last.
    const Orv::SArray<Command*>& getRedoList() const { return m_redoList; }

private:
    friend class Editor;

    static void DestroyFromEnd(Orv::SArray<Command*>& list);

    Orv::SArray<Command*> m_undoList;
    Orv::SArray<Command*> m_redoList;
    Editor* m_editor = nullptr;
};

} // namespace Qvk
