#include "qvkeditor/editor/ProjectAccess.h"

#include "qvkeditor/editor/Editor.h"

namespace Qvk {

// Forwards each query to the editor when one was given, and answers null otherwise.
Project* ProjectAccess::getProject() const {
    return m_editor != nullptr ? m_editor->getProject() : nullptr;
}

Track* ProjectAccess::getEditTrack() const {
    return m_editor != nullptr ? m_editor->getEditTrack() : nullptr;
}

Player* ProjectAccess::getPlayer() const {
    return m_editor != nullptr ? m_editor->getPlayer() : nullptr;
}

} // namespace Qvk
