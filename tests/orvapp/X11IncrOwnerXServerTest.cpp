#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformClipboard.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"
#include "tests/support/XServerTest.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// Another program that owns the clipboard and answers UTF8_STRING in one piece: a property of `size` bytes
// (byte i is 'a' + i % 23). The X server appends to a property by copying it whole, so a property of a
// quarter gigabyte takes many seconds to build: it is built beforehand on the reader's own window under
// another name and swapped into the transfer property (XRotateWindowProperties) when the request comes, so that
// the answer comes at once. It notes when the reader deleted the reply, as a reader does once it is done.
class OnePieceOwner {
public:
    explicit OnePieceOwner(size_t size) : m_size(size), m_thread([this] { run(); }) {}
    ~OnePieceOwner() {
        m_stop = true;
        m_thread.join();
    }
    // The reply is built and the clipboard owned.
    bool ready() const { return m_ready; }
    bool owns() const { return m_owns; }
    bool answered() const { return m_answered; }
    bool deleted() const { return m_deleted; }
    static char ByteAt(size_t i) { return static_cast<char>('a' + i % 23); }

private:
    // The window of this program's clipboard thread, which reads the replies.
    static Window ReaderWindow(Display* display) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
            return 0;
        }
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                found = std::string(name) == "Quavertonwick clipboard" ? children[i] : 0;
                XFree(name);
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
        return found;
    }

    void run() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return;
        }
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom built = XInternAtom(display, "QVK_TEST_ONE_PIECE_REPLY", False);
        const Window reader = ReaderWindow(display);
        if (reader == 0) {
            XCloseDisplay(display);
            return;
        }
        XSelectInput(display, reader, PropertyChangeMask);
        // Requests as large as the server takes, each a multiple of 23 bytes so that each carries the same.
        const long units =
            XExtendedMaxRequestSize(display) > 0 ? XExtendedMaxRequestSize(display) : XMaxRequestSize(display);
        const size_t step = std::max<size_t>(23, (size_t(units) * 4 - 64) / 23 * 23);
        std::string block(std::min(step, m_size), '\0');
        for (size_t i = 0; i < block.size(); ++i) {
            block[i] = ByteAt(i);
        }
        size_t written = 0;
        do {
            const size_t length = std::min(block.size(), m_size - written);
            XChangeProperty(display, reader, built, utf8, 8, written == 0 ? PropModeReplace : PropModeAppend,
                            reinterpret_cast<const unsigned char*>(block.data()), int(length));
            written += length;
        } while (written < m_size);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        m_owns = XGetSelectionOwner(display, clipboard) == window;
        XSync(display, False);
        m_ready = true;
        Atom property = 0;
        while (!m_stop) {
            if (XPending(display) == 0) {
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
                if (request.target == utf8 && request.requestor == reader && !m_answered) {
                    property = request.property;
                    // Both must exist to be swapped; the transfer property then holds the reply.
                    XChangeProperty(display, reader, property, utf8, 8, PropModeReplace, nullptr, 0);
                    Atom swapped[2] = {property, built};
                    XRotateWindowProperties(display, reader, swapped, 2, 1);
                    XDeleteProperty(display, reader, built);
                    reply.xselection.property = property;
                    m_answered = true;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            } else if (event.type == PropertyNotify && event.xproperty.window == reader && m_answered &&
                       event.xproperty.atom == property && event.xproperty.state == PropertyDelete) {
                m_deleted = true;
            }
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    const size_t m_size;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_owns{false};
    std::atomic<bool> m_answered{false};
    std::atomic<bool> m_deleted{false};
    std::thread m_thread;
};

// A reply in one piece is read up to the quarter gigabyte an INCR transfer may bring, in pieces, and
// handed over whole; one larger is refused without being read, and its property is deleted.
TEST_F(X11IncrOwnerXServerTest, OnePieceRepliesAreReadUpToTheBoundAndRefusedBeyondIt) {
    const size_t bound = size_t(256) << 20;
    const struct {
        const char* what;
        size_t size;
        bool read;
    } cases[] = {
        {"a few bytes", 5, true},
        {"three megabytes and one byte, four pieces", (size_t(3) << 20) + 1, true},
        {"one byte over the bound", bound + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OnePieceOwner owner(c.size);
        // Building a quarter gigabyte in the X server takes a while.
        ASSERT_TRUE(TestSupport::WaitUntil([&] { return owner.ready(); }, 300.0));
        ASSERT_TRUE(owner.owns());
        std::optional<std::string> text;
        const std::string log = TestSupport::CapturedLog([&] { text = PlatformClipboard::Get().readText(); });
        EXPECT_TRUE(owner.answered());
        if (c.read) {
            ASSERT_TRUE(text.has_value()) << log;
            ASSERT_EQ(text->size(), c.size);
            size_t wrong = 0;
            for (size_t i = 0; i < text->size(); ++i) {
                wrong += (*text)[i] != OnePieceOwner::ByteAt(i) ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0u);
        } else {
            EXPECT_FALSE(text.has_value());
            EXPECT_NE(log.find("Clipboard: a transfer of " + std::to_string(c.size) +
                               " bytes, more than 256 MB, "
                               "was refused"),
                      std::string::npos)
                << log;
        }
        text.reset();
        EXPECT_TRUE(TestSupport::WaitUntil([&] { return owner.deleted(); })) << "the reply was left on the window";
    }
}

} // namespace
