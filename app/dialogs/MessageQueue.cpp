/*
 * Shows the program's message windows one at a time. MessageQueue keeps pending messages in
 * arrival order and shows only the front one. The queue made last is the current one; each queue
 * remembers the one it replaced, and its destructor restores it. MessageInfo::show builds a
 * UIMessageWindow hidden, lays it out to learn its automatic size, centres it, and only then makes
 * it visible and active.
 */
#include "app/services/MessageQueue.h"

#include "app/dialogs/UIMessageWindow.h"
#include "app/services/ClassRegistration.h"
#include "app/services/WindowPlacement.h"
#include "orvapp/platform/PlatformBeep.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/SWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"

namespace Qvk {

namespace {

// The queue that Current returns; each new MessageQueue replaces it, and that queue's destructor
// puts the earlier one back.
MessageQueue* GCurrentQueue = nullptr;

// The system sounds of the kinds, as the Windows message-beep values.
constexpr uint32_t WarningBeep = 0x30;
constexpr uint32_t ErrorBeep = 0x10;

void RestoreIfMinimized(Orv::SAbstractWindow* window) {
    Orv::SAppWindow* native = window != nullptr ? window->getAppWindow() : nullptr;
    // Restored first, so that the window the message is centred over is on screen.
    if (native != nullptr && native->isMinimized()) {
        native->restore();
    }
}

} // namespace

int MessageInfo::show(Orv::SAbstractWindow* mainWindow) const {
    Orv::SAbstractWindow* parentWindow = parent.get();
    RestoreIfMinimized(parentWindow != nullptr ? parentWindow : mainWindow);

    UIMessageWindow::ConstructArgs args = UIMessageWindow::MakeConstructArgs();
    args.title = title;
    args.m_text = text;
    args.m_icon_kind = icon;
    args.m_button_set = buttons;
    args.m_default_button = defaultButton;
    args.m_result_delegate = result;
    // Picks the answer reported when the window is closed: FirstButton gives 0, SecondButton gives
    // 1, and anything else gives -1.
    args.m_close_result = close == MessageClose::FirstButton ? 0 : close == MessageClose::SecondButton ? 1 : -1;
    // The main window is preferred as owner, while the centring below prefers the message's own
    // parent.
    args.parentWindow = mainWindow != nullptr ? mainWindow : parentWindow;
    args.position = Orv::SVec2(0.0f, 0.0f);
    args.size = Orv::SVec2(1.0f, 1.0f);
    if (auto* style = dynamic_cast<Orv::SWindow_Style*>(args.style.get())) {
        // The close box is allowed for every button set except 7. The message is topmost only when
        // its parent's style is topmost.
        style->AllowClose(buttons != 7, true);
        const Orv::SAbstractWindow_Style* parentStyle = parentWindow != nullptr ? parentWindow->getStyle() : nullptr;
        style->Topmost(parentStyle != nullptr && parentStyle->getTopmost(), true);
        style->Visibility(Orv::EVisibility::Hidden, false); // until placed
    }

    Orv::SClass* windowClass = Orv::SClassFactory::GetClass("UIMessageWindow");
    auto* window = windowClass != nullptr ? dynamic_cast<UIMessageWindow*>(windowClass->newInstance()) : nullptr;
    if (window == nullptr) {
        // Returns 0 when the message window class cannot be made. It returns 1 only after the
        // window has been placed and shown.
        return 0;
    }
    window->construct(&args);
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application != nullptr) {
        application->setMonopolyWindow(window);
    }

    if (icon == 1) {
        Orv::PlatformBeep::MessageBeep(WarningBeep);
    } else if (icon == 2) {
        Orv::PlatformBeep::MessageBeep(ErrorBeep);
    }

    window->show(Orv::EWindowShowMode::Normal);
    // Laid out at once, so that the window has its automatic size before it is placed.
    window->invalidate(Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint, true);
    Orv::SAppWindow* native = window->getAppWindow();
    if (native == nullptr) {
        return 0;
    }
    // The native size: the automatic size held to the window's size limits.
    const Orv::SSizeF size = native->getSize(true);
    window->setPosition(GetCenteredWindowPosition(Orv::SVec2(size.width, size.height),
                                                  parentWindow != nullptr ? parentWindow : mainWindow));
    window->getStyle()->setVisibility(Orv::EVisibility::Visible);
    window->focus(true);
    native->activate();
    return 1;
}

MessageQueue::MessageQueue() : m_previous(GCurrentQueue) {
    // The message windows are made by class name.
    RegisterProgramClasses();
    GCurrentQueue = this;
}

MessageQueue::~MessageQueue() {
    if (GCurrentQueue == this) {
        GCurrentQueue = m_previous;
    }
}

MessageQueue* MessageQueue::Current() {
    return GCurrentQueue;
}

void MessageQueue::setMainWindow(Orv::SAbstractWindow* window) {
    m_main_window = window;
}

Orv::SAbstractWindow* MessageQueue::getMainWindow() const {
    return m_main_window.get();
}

int MessageQueue::push(MessageInfo message) {
    m_messages.push_back(std::move(message));
    // Example: pushing A, B and C shows A at once and returns A's show result. B and C return 0,
    // and each is shown in turn by popFront.
    if (m_messages.size() != 1) {
        return 0; // waits until every message before it has been answered
    }
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    // Recorded only for the first message of a run, so a chain of messages hands input back to the
    // window that held it before any of them.
    m_monopoly_before = application != nullptr ? application->getMonopolyWindow() : nullptr;
    return m_messages.front().show(m_main_window.get());
}

void MessageQueue::popFront() {
    if (m_messages.empty()) {
        return;
    }
    m_messages.pop_front();
    if (!m_messages.empty()) {
        m_messages.front().show(m_main_window.get());
        return;
    }
    Orv::SWidget* before = m_monopoly_before.get();
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application != nullptr) {
        // When the last message is gone, input goes back to the earlier window if it still exists;
        // otherwise no window holds input alone.
        application->setMonopolyWindow(before != nullptr && !before->isDestroyed() ? before : nullptr);
    }
    m_monopoly_before = nullptr;
}

} // namespace Qvk
