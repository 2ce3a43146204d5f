// What the windows below the top ask of the main window, answered by the application that owns it.
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"

#include <utility>

namespace Qvk {

Orv::SAbstractWindow* Application::getMainFrame() const {
    return getMainWindow();
}

UIProjectEditor* Application::getProjectEditor() const {
    const UIMainWindow* window = getMainWindow();
    return window != nullptr ? window->getProjectEditor() : nullptr;
}

void Application::showMainWindowTip(const Orv::U8String& text, int32_t kind, float seconds) {
    if (UIMainWindow* window = getMainWindow()) {
        window->showTip(text, kind, seconds);
    }
}

bool Application::promptToSaveThen(std::function<void()> action) {
    UIMainWindow* window = getMainWindow();
    if (window == nullptr) {
        return false;
    }
    window->getSaveNotice().show([action = std::move(action)](UIMainWindow::SaveNotice::ExecType) { action(); });
    return true;
}

} // namespace Qvk
