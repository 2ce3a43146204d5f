#include "qvkeditor/editor/CommandHistory.h"

#include "qvkeditor/commands/Command.h"
#include "qvkeditor/editor/Editor.h"

namespace Qvk {

CommandHistory::~CommandHistory() {
    clear();
}

void CommandHistory::DestroyFromEnd(Orv::SArray<Command*>& list) {
    for (int i = list.size() - 1; i >= 0; --i) {
        delete list[static_cast<unsigned int>(i)];
    }
    list.clear();
}

void CommandHistory::clear() {
    DestroyFromEnd(m_undoList);
    DestroyFromEnd(m_redoList);
}

void CommandHistory::push(Command* command) {
    m_undoList.append(command);
    if (static_cast<uint32_t>(m_undoList.size()) > m_editor->getMaxUndoLevels()) {
        // One entry per push: after lowering the maximum the list shrinks step by step.
        delete m_undoList[0];
        m_undoList.erase(m_undoList.begin(), m_undoList.begin() + 1);
    }
    DestroyFromEnd(m_redoList);
}

} // namespace Qvk
