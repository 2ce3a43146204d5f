#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SDelegate.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>
#include <functional>
#include <list>
#include <utility>

namespace Orv {
class SAbstractWindow;
}

namespace Qvk {

// Called with the index of the message button the user pressed (its place in the row, from 0).
using MessageDelegate = Orv::SDelegate<void(int)>;

// What closing a message window with its title-bar close button reports.
enum class MessageClose : int8_t {
    NoAnswer,     // nothing: the result delegate is not called
    FirstButton,  // the same as pressing the first button (index 0)
    SecondButton, // the same as pressing the second button (index 1), the "取消" of a two-button row
};

// One queued message for the user.
struct MessageInfo {
    Orv::U8String title;
    Orv::U8String text;        // "\n" breaks lines
    int32_t icon = 0;          // 0 information, 1 warning, 2 error, 3 volume warning
    int32_t buttons = 0;       // the message window's button set, 0 to 7; set 7 has no close button
    int32_t defaultButton = 0; // pressed by Enter and Space; clamped to the row
    MessageDelegate result;    // may be empty
    // The window the message is about (may be null); held weakly, as it may go before the message shows.
    Orv::SWidgetRef<Orv::SAbstractWindow> parent;
    MessageClose close = MessageClose::NoAnswer;

    // Shows the message in a new message window: restores a minimised parent (else a minimised main window),
    // makes the window the only one that takes input, and centres it over the parent, else over the main
    // window, else on the primary monitor. `mainWindow` may be null. Whether the window was shown.
    int show(Orv::SAbstractWindow* mainWindow) const;
};

// The program's messages for the user, first in, first out: the front one is on screen in the one message
// window that exists, the others wait. The message window takes its message off the queue when it is
// answered or closed, and the next one shows at once. The most recently made queue is the one the message
// windows answer to (the application's). GUI thread only.
class MessageQueue {
public:
    MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;
    ~MessageQueue();

    // The queue the message windows answer to; null when there is none.
    static MessageQueue* Current();

    // Appends the message and shows it when it is now the only one; the result of showing it, else 0.
    int push(MessageInfo message);
    // Takes the front message off the queue and shows the next one, if any. The message window's side.
    void popFront();

    int size() const { return static_cast<int>(m_messages.size()); }
    bool empty() const { return m_messages.empty(); }
    // The message on screen; null when none is queued.
    const MessageInfo* front() const { return m_messages.empty() ? nullptr : &m_messages.front(); }

    // The program's main window (owner and centre of the message windows); null before it opens.
    void setMainWindow(Orv::SAbstractWindow* window);
    Orv::SAbstractWindow* getMainWindow() const;

private:
    std::list<MessageInfo> m_messages;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_main_window;
    // The window that took the input alone before the first message showed (a dialog); it does again once
    // the last message has gone.
    Orv::SWidgetRef<Orv::SWidget> m_monopoly_before;
    MessageQueue* m_previous = nullptr; // the queue that was current before this one
};

// A result delegate that calls `callable` with `widget` and the button index while the widget lives, and
// drops the answer once the widget has been destroyed (a window may close before its message is answered).
template <typename W, typename F> MessageDelegate AnswerTo(W* widget, F&& callable) {
    return MessageDelegate([target = Orv::SWidgetRef<W>(widget), call = std::forward<F>(callable)](int button) mutable {
        W* alive = target.get();
        if (alive != nullptr && !alive->isDestroyed()) {
            std::invoke(call, alive, button);
        }
    });
}

} // namespace Qvk
