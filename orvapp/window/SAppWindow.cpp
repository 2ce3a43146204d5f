#include "orvapp/window/SAppWindow.h"

#include "orvapp/window/SApplication_Impl.h"
#include "orvapp/window/SWindowMessageHandler.h"

#include <cassert>

namespace Orv {

SAppWindow::SAppWindow(const U8String& title, SAppWindow* parent, const SWindowStyle* style,
                       SWindowMessageHandler* handler)
    : m_title(title), m_parent(parent), m_message_handler(handler) {
    if (style != nullptr) {
        m_style = *style;
    }
    if (handler != nullptr) {
        handler->m_app_window = this;
    }
    if (!m_style.unmanaged) {
        assert(SApplication_Impl::s_instance != nullptr && "windows need a running application");
        SApplication_Impl::s_instance->getWindows().append(this);
    }
}

SAppWindow::~SAppWindow() {
    SApplication_Impl* const impl = SApplication_Impl::s_instance;
    if (impl == nullptr) {
        return;
    }
    // Only nulled here: the next tick unlinks the entries, so a window may go while the list is walked.
    for (SAppWindow*& entry : impl->getWindows()) {
        if (entry == this) {
            entry = nullptr;
        }
    }
}

} // namespace Orv
