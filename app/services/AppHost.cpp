#include "app/services/AppHost.h"

#include "qvkeditor/editor/Editor.h"

namespace Qvk {

namespace {

AppHost* InstalledHost = nullptr;

} // namespace

AppHost::AppHost() : m_previous(InstalledHost), m_installed(true) {
    InstalledHost = this;
}

AppHost::~AppHost() {
    if (!m_installed) {
        return;
    }
    // Hosts usually go in the reverse order of their coming; one that goes early leaves the chain intact.
    if (InstalledHost == this) {
        InstalledHost = m_previous;
        return;
    }
    for (AppHost* host = InstalledHost; host != nullptr; host = host->m_previous) {
        if (host->m_previous == this) {
            host->m_previous = m_previous;
            return;
        }
    }
}

AppHost& AppHost::Get() {
    static AppHost idle{Idle{}};
    return InstalledHost != nullptr ? *InstalledHost : idle;
}

Player* AppHost::getPlayer() const {
    return m_editor != nullptr ? m_editor->getPlayer() : nullptr;
}

Project* AppHost::getProject() const {
    return m_editor != nullptr ? m_editor->getProject() : nullptr;
}

} // namespace Qvk
