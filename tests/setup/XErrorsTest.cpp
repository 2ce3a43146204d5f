#include "setup/framework/XErrors.h"
#include "tests/support/XServer.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

namespace {

int s_errors = 0;
int s_lastError = 0;

int CountError(Display* /*display*/, XErrorEvent* error) {
    ++s_errors;
    s_lastError = error->error_code;
    return 0;
}

// A message to a window that is gone no longer ends the program (Xlib's default answer to any error); every
// other error still reaches the handler that was there before.
TEST(XErrorsTest, AWindowThatIsGoneIsPassedOverAndOtherErrorsGoOn) {
    TestSupport::XServer& server = TestSupport::SharedXServer();
    QVK_SKIP_WITHOUT_X(server);
    Display* const display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const XErrorHandler original = XSetErrorHandler(CountError);
    Setup::KeepGoingOnGoneWindows();

    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, window);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.format = 32;
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    EXPECT_EQ(s_errors, 0) << "the error about the window that is gone was passed over";

    // An atom that does not exist: BadAtom goes on.
    char* const name = XGetAtomName(display, 0x7ffffff0);
    XSync(display, False);
    if (name != nullptr) {
        XFree(name);
    }
    EXPECT_EQ(s_errors, 1);
    EXPECT_EQ(s_lastError, BadAtom);

    XSetErrorHandler(original);
    XCloseDisplay(display);
}

} // namespace
