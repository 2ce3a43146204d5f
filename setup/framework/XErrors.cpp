#include "setup/framework/XErrors.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace Setup {

namespace {

XErrorHandler s_previousHandler = nullptr;
bool s_reported = false;

// A request on a window closed a moment before (a message sent to it while it was being replaced, say) fails
// with BadWindow, which costs nothing: it is noted once and passed over.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        if (!s_reported) {
            s_reported = true;
            std::fprintf(stderr, "X request %d on window 0x%lx, which is gone: passed over\n",
                         static_cast<int>(error->request_code), error->resourceid);
        }
        return 0;
    }
    return s_previousHandler != nullptr ? s_previousHandler(display, error) : 0;
}

} // namespace

void KeepGoingOnGoneWindows() {
    const XErrorHandler previous = XSetErrorHandler(OnXError);
    if (previous != OnXError) {
        s_previousHandler = previous;
    }
}

} // namespace Setup
