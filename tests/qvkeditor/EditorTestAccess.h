#pragma once

#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"

#include <new>

namespace Qvk {

// Reaches the editor's private state for the tests.
class EditorTestAccess {
public:
    // Closes the open project and opens a new empty one in the storage the closed one had, as an allocator
    // that hands a freed block straight back does (glibc's often does in an optimised build). Both steps
    // report to the project-changed callback as the editor's own close and open do. The new project, at the
    // old one's address; null when none was open.
    static Project* ReopenInSameStorage(Editor& editor) {
        Project* storage = editor.m_project;
        if (storage == nullptr) {
            return nullptr;
        }
        {
            editor.m_player->reset();
            const PlayerLock guard(editor.m_player.get());
            editor.m_project = nullptr;
            storage->~Project();
        }
        // With no project left to delete, this empties the selection and the history and reports the close.
        editor.closePorject();
        editor.m_player->reset();
        const PlayerLock guard(editor.m_player.get());
        editor.beginProjectChange();
        editor.m_project = new (storage) Project();
        if (editor.m_projectChangedCallBack) {
            editor.m_projectChangedCallBack(editor.m_project);
        }
        editor.m_project->clearModified();
        return editor.m_project;
    }
};

} // namespace Qvk
