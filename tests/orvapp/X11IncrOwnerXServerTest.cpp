#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "tests/support/Wait.h"
#include "tests/support/XServerTest.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Xlib defines names such as None as macros: after everything else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace {

using Orv::PlatformClipboard;

// One property the owner writes on the reader's window: its type's name, format and items.
struct Piece {
    std::string type;
    int format = 8;
    std::string bytes;       // format 8
    std::vector<long> longs; // format 32
};

Piece Text(const std::string& bytes) {
    return Piece{"UTF8_STRING", 8, bytes, {}};
}

// Another program that owns the clipboard and answers UTF8_STRING with an INCR transfer: the INCR property
// with `announced`, then each piece after the reader deleted the one before. It runs on its own thread and
// connection, as another program would.
class IncrOwner {
public:
    IncrOwner(long announced, std::vector<Piece> pieces)
        : m_announced(announced), m_pieces(std::move(pieces)), m_thread([this] { run(); }) {}
    ~IncrOwner() {
        m_stop = true;
        m_thread.join();
    }
    bool owns() const { return m_owns; }
    size_t written() const { return m_written; }

private:
    void run() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return;
        }
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom incr = XInternAtom(display, "INCR", False);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        m_owns = XGetSelectionOwner(display, clipboard) == window;
        Window requestor = 0;
        Atom property = 0;
        size_t next = 0;
        while (!m_stop) {
            if (XPending(display) == 0) {
                // Wakes now and then to see whether the test is over.
                pollfd fd = {ConnectionNumber(display), POLLIN, 0};
                poll(&fd, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = None;
                if (request.target == utf8 && requestor == 0) {
                    requestor = request.requestor;
                    property = request.property;
                    XSelectInput(display, requestor, PropertyChangeMask);
                    XChangeProperty(display, requestor, property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&m_announced), 1);
                    reply.xselection.property = property;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            } else if (event.type == PropertyNotify && event.xproperty.window == requestor &&
                       event.xproperty.atom == property && event.xproperty.state == PropertyDelete &&
                       next < m_pieces.size()) {
                const Piece& piece = m_pieces[next++];
                m_written = next; // before the reader can see it
                const Atom type = XInternAtom(display, piece.type.c_str(), False);
                if (piece.format == 32) {
                    XChangeProperty(display, requestor, property, type, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(piece.longs.data()),
                                    static_cast<int>(piece.longs.size()));
                } else {
                    XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(piece.bytes.data()),
                                    static_cast<int>(piece.bytes.size()));
                }
                XFlush(display);
            }
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    const long m_announced;
    const std::vector<Piece> m_pieces;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_owns{false};
    std::atomic<size_t> m_written{0};
    std::thread m_thread;
};

class X11IncrOwnerXServerTest : public TestSupport::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        m_app = std::make_unique<Orv::SApplication>();
        ASSERT_TRUE(Orv::PlatformApplication::Get()->hasVideo()) << SDL_GetError();
        ASSERT_TRUE(PlatformClipboard::Get().usesX11());
    }
    void TearDown() override { m_app.reset(); }

    std::unique_ptr<Orv::SApplication> m_app;
};

// Only bytes continue a transfer; an owner that announces more than a quarter gigabyte is not waited for.
TEST_F(X11IncrOwnerXServerTest, IncrTransfersEndOnlyWithAZeroLengthChunkOfBytes) {
    // Taking the INCR property asks for the first piece even when the transfer is refused.
    constexpr size_t NotKnown = ~size_t(0);
    struct Case {
        const char* what;
        long announced;
        std::vector<Piece> pieces;
        std::optional<std::string> read;
        size_t written; // pieces the reader asked for
    };
    const Case cases[] = {
        {"chunks and their end", 11, {Text("hello "), Text("world"), Text("")}, std::string("hello world"), 3},
        {"an INCR property after a chunk", 11, {Text("hello "), Piece{"INCR", 32, "", {5}}}, std::nullopt, 2},
        {"more than 256 MB announced", 300l << 20, {Text("hello"), Text("")}, std::nullopt, NotKnown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IncrOwner owner(c.announced, c.pieces);
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return owner.owns(); }));
        EXPECT_EQ(PlatformClipboard::Get().readText(), c.read);
        if (c.written != NotKnown) {
            EXPECT_EQ(owner.written(), c.written);
        }
    }
}

} // namespace
