/*
 * Runs the application's SDL layer on SDL's offscreen video driver, with real SDL windows and a
 * real event queue. Each test opens windows through SAppWindow::Create, each with a
 * RecordingHandler that writes every callback it receives into m_log as a line of text. The test
 * then pushes hand-built SDL events and pumps the application until the queue is empty. Comparing
 * the log shows which events reach which handler, in what order and in which units. The fixture
 * owns the application, so every test destroys its windows before TearDown resets it.
 */
#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformWindow.h"
#include "orvapp/window/SApplication_Impl.h"
#include "tests/orvapp/AppWindowTestSupport.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using Orv::PlatformWindow;
using Orv::SAppWindow;
using Orv::SWindowStyle;
using OrvAppTesting::RecordingHandler;

namespace {

// The application on SDL's offscreen video driver: real SDL windows and events, no display needed.
class AppWindowTest : public testing::Test {
protected:
    // The driver variable is set before the SApplication is made, because SDL picks its video
    // driver when the application brings video up; set afterwards it would have no effect on this
    // run.
    void SetUp() override {
        m_environment.set("SDL_VIDEODRIVER", "offscreen");
        TestSupport::KeepGLDriverLoaded(); // SDL's video would unload it, and its leaks with their names
        m_app = std::make_unique<Orv::SApplication>();
        // Without a video subsystem no window can open, so the test stops here and reports SDL's
        // own error text.
        ASSERT_TRUE(Orv::PlatformApplication::Get()->hasVideo()) << SDL_GetError();
    }
    // Resetting the application ends its SDL session; the windows each test opened are destroyed
    // before this point.
    void TearDown() override { m_app.reset(); }

    // Opens a window at (50, 60), 400 by 300 by default. A null style leaves the platform's own
    // defaults, and the handler is not owned by the window.
    PlatformWindow* open(RecordingHandler* handler, const SWindowStyle* style = nullptr,
                         Orv::SSizeF size = Orv::SSizeF(400.0f, 300.0f)) {
        // Create takes a non-const style pointer, hence the cast; the result is cast down because
        // this fixture only runs on the SDL platform.
        return static_cast<PlatformWindow*>(SAppWindow::Create("test window", Orv::SPoint2F(50.0f, 60.0f), size,
                                                               nullptr, const_cast<SWindowStyle*>(style), handler));
    }

    // Pushes the event and pumps until the queue is empty.
    void send(SDL_Event event) {
        SDL_PushEvent(&event);
        drain();
    }
    // pump() reports whether it took a message, so the loop stops at the first turn that finds
    // none; the 1000-turn cap keeps a queue that keeps refilling from hanging the test.
    void drain() {
        for (int i = 0; i < 1000 && m_app->pump(); ++i) {
        }
    }

    // Window events are addressed by SDL window ID, which is read from the native handle, an
    // SDL_Window*.
    static SDL_Event windowEvent(PlatformWindow* window, uint8_t kind, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->getNativeHandle()));
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }
    // What the handlers heard, without the frames' ticks.
    std::vector<std::string> events() const {
        // Frames run during pumping and their number varies from run to run, so tick lines are
        // dropped and only event lines are compared.
        std::vector<std::string> lines;
        for (const std::string& line : m_log) {
            if (line.find("tick ") == std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    static uint32_t id(PlatformWindow* window) {
        return SDL_GetWindowID(static_cast<SDL_Window*>(window->getNativeHandle()));
    }

    // Holds the SDL_VIDEODRIVER setting for the fixture's lifetime.
    TestSupport::ScopedEnvironment m_environment;
    std::unique_ptr<Orv::SApplication> m_app;
    std::vector<std::string> m_log;
};

} // namespace

// Creation reports its steps in a fixed order: beginInitialize, create, the first size,
// endInitialize. Repeated show or hide calls report only a change of visibility.
TEST_F(AppWindowTest, AWindowIsBornShownHiddenAndDestroyedInTheHandlersOrder) {
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler);
    ASSERT_NE(window->getNativeHandle(), nullptr);
    EXPECT_EQ(handler.getAppWindow(), window);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"beginInitialize", "create", "size 400x300 400x300", "endInitialize"}));
    // At the default DPI factor of 1, logical size and pixel size are the same: 400 by 300.
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(400, 300));
    EXPECT_EQ(window->getSize(true), Orv::SSizeF(400.0f, 300.0f));
    // The renderer puts a GL context on the SDL window it hands out.
    EXPECT_NE(SDL_GetWindowFlags(static_cast<SDL_Window*>(window->getNativeHandle())) & SDL_WINDOW_OPENGL, 0u);

    m_log.clear();
    window->show(SAppWindow::Normal);
    window->show(SAppWindow::Normal); // already visible: no second onShow
    // The window is visible after the two shows, so the first hide reports and the second does
    // not.
    window->hide();
    window->hide();
    EXPECT_EQ(events(), (std::vector<std::string>{"show", "hide"}));

    m_log.clear();
    ASSERT_EQ(m_app->getWindows().size(), 1);
    window->destroy();
    EXPECT_EQ(events(), (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(m_app->getWindows().size(), 1); // a null entry until the next frame
    EXPECT_EQ(*m_app->getWindows().begin(), nullptr);
    // The frame's tick is what removes the null entry that destroy left in the window list.
    m_app->getImpl()->tick(0.0f);
    EXPECT_EQ(m_app->getWindows().size(), 0);
}

// Three policies for a close request. A style with allow_close false never asks its handler. A
// handler that refuses is asked but keeps its window. A handler that agrees is asked, and then its
// window is destroyed.
TEST_F(AppWindowTest, CloseRequestsFollowTheStyleAndTheHandler) {
    SWindowStyle locked;
    locked.allow_close = false;
    RecordingHandler lockedHandler(m_log, "locked");
    PlatformWindow* lockedWindow = open(&lockedHandler, &locked);
    RecordingHandler refusing(m_log, "refusing");
    refusing.allowClose = false;
    PlatformWindow* refusingWindow = open(&refusing);
    RecordingHandler agreeing(m_log, "agreeing");
    PlatformWindow* agreeingWindow = open(&agreeing);
    // The ID is read while the window still exists, since the window is gone after its close is
    // handled.
    const uint32_t agreeingId = id(agreeingWindow);
    m_log.clear();

    send(windowEvent(lockedWindow, SDL_WINDOWEVENT_CLOSE));
    send(windowEvent(refusingWindow, SDL_WINDOWEVENT_CLOSE));
    send(windowEvent(agreeingWindow, SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(events(), (std::vector<std::string>{"refusing: close", "agreeing: close", "agreeing: destroy"}));
    EXPECT_EQ(PlatformWindow::FromId(agreeingId), nullptr);
    // The locked window is still registered under its ID; "locked" never appears in the log.
    EXPECT_EQ(PlatformWindow::FromId(id(lockedWindow)), lockedWindow);
    lockedWindow->destroy();
    refusingWindow->destroy();
}

// With DPI factor 2, the 200 by 100 window is 400 by 200 pixels, and pixel positions arrive
// halved. For example, motion at (100, 50) is reported at (50, 25).
TEST_F(AppWindowTest, MouseAndWheelArriveInDeviceIndependentUnits) {
    m_app->setDpiMultiplier(2.0f);
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler, nullptr, Orv::SSizeF(200.0f, 100.0f));
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(400, 200));
    m_log.clear();

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id(window);
    motion.motion.x = 100;
    motion.motion.y = 50;
    // The first motion into the window reports mouseEnter before its mouseMove.
    send(motion);
    motion.motion.x = 120;
    send(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = id(window);
    // The right button is reported as button 1, as the expected log shows.
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 120;
    button.button.y = 50;
    send(button);
    button.type = SDL_MOUSEBUTTONUP;
    send(button);
    button.button.button = SDL_BUTTON_X1; // no message for side buttons
    send(button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id(window);
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1.0f;
    // Wheel positions are halved as well: (40, 20) is reported as (20, 10).
    wheel.wheel.mouseX = 40;
    wheel.wheel.mouseY = 20;
    send(wheel);
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    // A flipped wheel reverses the sign, so y = 1 with SDL_MOUSEWHEEL_FLIPPED gives the same step
    // of -1 as the event before it.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    send(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.y = 0;
    wheel.wheel.preciseY = 0.0f;
    wheel.wheel.preciseX = 1.0f; // sideways only: no vertical step
    send(wheel);
    send(windowEvent(window, SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(events(),
              (std::vector<std::string>{"mouseEnter 50,25", "mouseMove 50,25", "mouseMove 60,25", "mouseDown 1 60,25",
                                        "mouseUp 1 60,25", "wheel -1 20,10", "wheel -1 20,10", "mouseLeave"}));
    window->destroy();
}

// Scancodes become virtual keys. Right shift is sent as 0x10 while isKeydown still tells right
// from left. An auto-repeat is a second keyDown with no keyUp between. Text input arrives one
// UTF-16 unit per char call, so a character outside the BMP comes as its two surrogates.
TEST_F(AppWindowTest, KeysAreVirtualKeysWithRepeatsAndTextComesAsUtf16Units) {
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler);
    m_log.clear();
    auto key = [&](uint32_t type, SDL_Scancode scancode, uint8_t repeat) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = id(window);
        event.key.keysym.scancode = scancode;
        event.key.repeat = repeat;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        send(event);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, 0);
    EXPECT_TRUE(m_app->isKeydown(Orv::SKey::RightShift));
    EXPECT_FALSE(m_app->isKeydown(Orv::SKey::LeftShift));
    key(SDL_KEYDOWN, SDL_SCANCODE_A, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_A, 1); // auto-repeat
    EXPECT_TRUE(m_app->isKeydown(Orv::SKey::A));
    key(SDL_KEYUP, SDL_SCANCODE_A, 0);
    key(SDL_KEYUP, SDL_SCANCODE_RSHIFT, 0);
    // The mute key has no virtual key, so nothing is logged for it and no key state changes.
    key(SDL_KEYDOWN, SDL_SCANCODE_MUTE, 0); // no virtual key: not passed on
    EXPECT_FALSE(m_app->isKeydown(Orv::SKey::A));
    // SKey(0x10) is the code that the shift key down and up messages carried; after the release it
    // reads as up.
    EXPECT_FALSE(m_app->isKeydown(Orv::SKey(0x10)));

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id(window);
    SDL_strlcpy(text.text.text, "a\xE4\xB8\xAD\xF0\x9F\x8E\xB5", sizeof(text.text.text)); // a, 中, U+1F3B5
    send(text);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"keyDown 0x10", "keyDown 0x41", "keyDown 0x41", "keyUp 0x41", "keyUp 0x10",
                                        "char 0x61", "char 0x4E2D", "char 0xD83C", "char 0xDFB5"}));
    window->destroy();
}

namespace {

// A handler that closes its window on the first wheel step or typed unit, and is deleted with it, as a
// GUI window's handler is: nothing may reach it, or the window, once the window is gone.
class ClosingHandler : public RecordingHandler {
public:
    using RecordingHandler::RecordingHandler;
    // Destroying the window inside the callback also deletes the handler, through onDestroy;
    // nothing after this line may touch members.
    void onMouseWheel(float step, const Orv::SVec2& p) override {
        RecordingHandler::onMouseWheel(step, p);
        getAppWindow()->destroy();
    }
    void onKeyChar(char16_t c, bool flag) override {
        RecordingHandler::onKeyChar(c, flag);
        getAppWindow()->destroy();
    }
    // The handler owns itself, and onDestroy is the last call it receives.
    void onDestroy() override {
        RecordingHandler::onDestroy();
        delete this;
    }
};

} // namespace

// One SDL event that would produce several callbacks (three wheel steps, four text units) has to
// stop at the first callback whose handler destroys the window. The log then holds that callback
// and the destroy, and the ID no longer finds a window.
TEST_F(AppWindowTest, AWindowClosedInsideAWheelOrTextHandlerHearsNothingMore) {
    struct Case {
        const char* name;
        // A function of the ID, because the ID is known only once each case's window is open.
        SDL_Event (*event)(uint32_t windowId);
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"wheel",
         [](uint32_t windowId) {
             SDL_Event wheel{};
             wheel.type = SDL_MOUSEWHEEL;
             wheel.wheel.windowID = windowId;
             wheel.wheel.y = 3;
             wheel.wheel.preciseY = 3.0f; // three steps in one event
             return wheel;
         },
         {"wheel: wheel 1 0,0", "wheel: destroy"}},
        {"text",
         [](uint32_t windowId) {
             SDL_Event text{};
             text.type = SDL_TEXTINPUT;
             text.text.windowID = windowId;
             SDL_strlcpy(text.text.text, "ab\xF0\x9F\x8E\xB5", sizeof(text.text.text)); // four UTF-16 units
             return text;
         },
         {"text: char 0x61", "text: destroy"}},
    };
    for (const Case& c : cases) {
        // The handler is created with new and deletes itself on destroy, so the test never frees
        // it.
        PlatformWindow* window = open(new ClosingHandler(m_log, c.name));
        // Read before sending, since the window and its handle are gone afterwards.
        const uint32_t windowId = id(window);
        m_log.clear();
        send(c.event(windowId));
        EXPECT_EQ(events(), c.heard) << c.name;
        EXPECT_EQ(PlatformWindow::FromId(windowId), nullptr) << c.name;
    }
}

// A drop sequence is begin, one event per path, then complete. Only the window whose style sets
// allow_file_drop reports it, once, with all its paths. Each path is passed whole, along with
// whether it names a folder on disk.
TEST_F(AppWindowTest, DroppedFilesKeepTheirWholePathsAndFolderFlag) {
    // A path far past 260 UTF-16 units, which the old drop handling cut into a different (wrong) file.
    TestSupport::TempDir folder;
    std::filesystem::path deep = folder.path();
    for (int i = 0; i < 6; ++i) {
        // Six segments, each 60 ASCII letters plus a non-ASCII suffix, give a path long enough for
        // the size check below.
        deep /= std::string(60, static_cast<char>('a' + i)) + "_目录";
    }
    std::filesystem::create_directories(deep);
    const std::string longFile = (deep / "曲子.qvp").string();
    std::ofstream(longFile) << "x";
    ASSERT_GT(longFile.size(), 400u);

    SWindowStyle accepting;
    accepting.allow_file_drop = true;
    RecordingHandler handler(m_log, "accepting");
    PlatformWindow* window = open(&handler, &accepting);
    RecordingHandler other(m_log, "refusing");
    PlatformWindow* refusing = open(&other);
    m_log.clear();
    // SDL's begin and complete drop events carry a null file, so an empty path gives null. Other
    // paths are copied with SDL_strdup, the allocator SDL itself uses for drop strings.
    auto drop = [&](PlatformWindow* target, uint32_t type, const std::string& path) {
        SDL_Event event{};
        event.type = type;
        event.drop.windowID = id(target);
        event.drop.file = path.empty() ? nullptr : SDL_strdup(path.c_str());
        send(event);
    };
    for (PlatformWindow* target : {window, refusing}) {
        drop(target, SDL_DROPBEGIN, "");
        drop(target, SDL_DROPFILE, longFile);
        drop(target, SDL_DROPFILE, deep.string());
        drop(target, SDL_DROPCOMPLETE, "");
    }
    // The refusing window, with its default style, logs nothing; the accepting window reports
    // once, at complete, with its 2 paths.
    EXPECT_EQ(events(), (std::vector<std::string>{"accepting: drop 2"}));
    ASSERT_EQ(handler.drops.size(), 2u);
    EXPECT_EQ(std::string(handler.drops[0].path.data()), longFile);
    EXPECT_EQ(handler.drops[0].is_directory, 0);
    EXPECT_EQ(std::string(handler.drops[1].path.data()), deep.string());
    EXPECT_EQ(handler.drops[1].is_directory, 1);
    window->destroy();
    refusing->destroy();
}

// A size event is clamped before the window takes it. 50 by 10 becomes the default minimum of 150
// by 35. With a maximum of (500, 0), 900 by 700 becomes 500 by 700, because a 0 height leaves the
// height unlimited. setSize applies the same clamp immediately.
TEST_F(AppWindowTest, SizingIsClampedAndSizeStatesAreReported) {
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler);
    window->setMaxSize(Orv::SSizeF(500.0f, 0.0f));
    m_log.clear();
    send(windowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 50, 10));
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(150, 35)); // the default minimum
    send(windowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 900, 700));
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(500, 700));
    window->setSize(Orv::SSizeF(20.0f, 20.0f), true);
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(150, 35));
    drain();
    ASSERT_GE(events().size(), 2u);
    // Only the two SDL size events are logged in this order; the direct setSize call leaves these
    // first two lines as shown.
    EXPECT_EQ(events()[0], "size 150x35 150x35");
    EXPECT_EQ(events()[1], "size 500x700 500x700");

    m_log.clear();
    send(windowEvent(window, SDL_WINDOWEVENT_MAXIMIZED));
    send(windowEvent(window, SDL_WINDOWEVENT_MINIMIZED));
    // Maximising a minimised window is reported as leaving the minimised state, and the later
    // restore as leaving the maximised one.
    send(windowEvent(window, SDL_WINDOWEVENT_MAXIMIZED));
    send(windowEvent(window, SDL_WINDOWEVENT_RESTORED));
    std::vector<std::string> states;
    for (const std::string& line : events()) {
        // rfind at position 0 keeps the lines that do not start with "size".
        if (line.rfind("size", 0) != 0) {
            states.push_back(line);
        }
    }
    EXPECT_EQ(states, (std::vector<std::string>{"maximize 1", "minimize 1", "minimize 0", "maximize 0"}));
    // Four state lines, each followed by its size line, make 8.
    EXPECT_EQ(events().size(), 8u); // each state change is followed by its size
    window->destroy();
}

// Gaining focus twice reports once, and losing it twice reports once. Losing focus also clears the
// mouse-inside flag, silently.
TEST_F(AppWindowTest, FocusChangesAreReportedOnce) {
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler);
    m_log.clear();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id(window);
    send(motion);
    send(windowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED));
    send(windowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(window->isActive());
    EXPECT_TRUE(window->isMouseInside());
    send(windowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST));
    send(windowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(window->isActive());
    EXPECT_FALSE(window->isMouseInside()); // cleared without onMouseLeave
    EXPECT_EQ(events(), (std::vector<std::string>{"mouseEnter 0,0", "mouseMove 0,0", "focus", "lostFocus"}));
    window->destroy();
}

// With neither a native frame nor a drawn frame, the SDL window is borderless, and the application
// decides the non-client areas itself.
TEST_F(AppWindowTest, CaptionAndEdgeAreasOfAFramelessWindowAreNonClient) {
    SWindowStyle frameless;
    frameless.native_frame = false;
    frameless.frame = false;
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler, &frameless);
    EXPECT_EQ(SDL_GetWindowFlags(static_cast<SDL_Window*>(window->getNativeHandle())) & SDL_WINDOW_BORDERLESS,
              static_cast<uint32_t>(SDL_WINDOW_BORDERLESS));
    // In this 400-wide window, x = 8 is still the left resize edge and x = 9 is already client; on
    // the right, x = 392 is the resize edge.
    EXPECT_EQ(window->hitTest(8, 150), std::optional<SAppWindow::HitArea>(SAppWindow::HitArea::Left));
    EXPECT_EQ(window->hitTest(9, 150), std::optional<SAppWindow::HitArea>(SAppWindow::HitArea::Client));
    EXPECT_EQ(window->hitTest(392, 150), std::optional<SAppWindow::HitArea>(SAppWindow::HitArea::Right));
    m_log.clear();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id(window);
    motion.motion.x = 200;
    motion.motion.y = 100;
    send(motion); // client
    // Marking the area as caption turns client moves into non-client ones; the pointer enters the
    // non-client area before it leaves the client area.
    window->setHitArea(SAppWindow::HitArea::Caption);
    send(motion);
    send(motion);
    window->setHitArea(SAppWindow::HitArea::Client);
    send(motion);
    // With Client set explicitly, x = 2 stays client even though the edge rule would make it the
    // left border.
    motion.motion.x = 2; // Client marked: the border rule is not asked
    send(motion);
    // Auto brings the edge rule back, so the same point at x = 2 now enters the non-client area.
    window->setHitArea(SAppWindow::HitArea::Auto);
    send(motion); // on the left edge
    // Between the areas the pointer enters the new one before it leaves the old: it never left the window.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"mouseEnter 200,100", "mouseMove 200,100", "ncMouseEnter 200,100", "mouseLeave",
                                        "ncMouseMove 200,100", "ncMouseMove 200,100", "mouseEnter 200,100",
                                        "ncMouseLeave", "mouseMove 200,100", "mouseMove 2,100", "ncMouseEnter 2,100",
                                        "mouseLeave", "ncMouseMove 2,100"}));
    window->destroy();
}

// While no managed window exists, the pump takes messages and drops them, running a frame instead.
// An unmanaged window does not count as managed, and its handler gets no ticks. Once a managed
// window exists, the same message is dispatched again.
TEST_F(AppWindowTest, ThePumpDiscardsMessagesWhileNoManagedWindowExists) {
    SDL_PumpEvents();
    // Emptying the queue first leaves the pushed user event as the only one being watched for.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    // The check fails as soon as a pump turn reports that it dispatched a message. It passes once
    // the user event is no longer in the queue.
    auto discarded = [&] {
        SDL_PushEvent(&user);
        // Taken and dropped, a frame running instead (SDL may queue events of its own before it).
        for (int i = 0; i < 20 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT) > 0; ++i) {
            if (m_app->pump()) {
                return false;
            }
        }
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT) == 0;
    };
    EXPECT_TRUE(discarded());

    SWindowStyle unmanaged;
    unmanaged.unmanaged = true;
    RecordingHandler handler(m_log);
    PlatformWindow* window = open(&handler, &unmanaged);
    EXPECT_TRUE(discarded());
    // A handler that is never ticked has no tick line, so a count of zero shows that the unmanaged
    // window took no frames.
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "tick 0"), 0);

    RecordingHandler managedHandler(m_log);
    PlatformWindow* managed = open(&managedHandler);
    SDL_PushEvent(&user);
    // With a managed window present, the user event is dispatched, and pump reports it.
    EXPECT_TRUE(m_app->pump());
    window->destroy();
    managed->destroy();
}

// Class names are "window_" followed by a number that grows by one for each window opened. Numbers
// are not reused after a destroy. The size limits and the cursor kind read back as fixed values,
// whatever was set.
TEST_F(AppWindowTest, WindowsAreNumberedAndKeepTheirConstants) {
    RecordingHandler handler(m_log);
    PlatformWindow* first = open(&handler);
    const std::string firstName = first->getClassName().data();
    first->destroy();
    PlatformWindow* second = open(&handler);
    // "window_" is 7 characters long, so the number starts at index 7.
    const int firstNumber = std::stoi(firstName.substr(7));
    EXPECT_EQ(firstName.substr(0, 7), "window_");
    EXPECT_EQ(std::string(second->getClassName().data()), "window_" + std::to_string(firstNumber + 1));

    second->setMinSize(Orv::SSizeF(300.0f, 200.0f));
    second->setMaxSize(Orv::SSizeF(900.0f, 800.0f));
    EXPECT_EQ(second->getMixSize(), Orv::SSizeF(0.0f, 0.0f));
    EXPECT_EQ(second->getMaxSize(), Orv::SSizeF(-1.0f, -1.0f));
    second->setCursor(7);
    // The cursor kind still reads 7 after the second call.
    second->setCursor(9);
    EXPECT_EQ(second->getCursorKind(), 7);

    // The title round-trips as UTF-16, including non-ASCII characters.
    second->setTitle(Orv::U16String(u"曲谱 – score"));
    EXPECT_EQ(second->getTitle(), Orv::U16String(u"曲谱 – score"));
    EXPECT_FLOAT_EQ(m_app->getDpi(), 1.0f); // no X resources: 96 DPI
    m_app->setDpiMultiplier(1.25f);
    EXPECT_FLOAT_EQ(m_app->getDpi(), 1.25f);
    second->destroy();
}

// One pump turn either dispatches a message or runs a frame. A frame calls the application's begin
// hook, then each window's handler, then its tick hook. After setMessageHandler, ticks go to the
// new handler, although that handler is not told which window it now serves.
TEST_F(AppWindowTest, HandlerReplacementAndTheApplicationHooks) {
    struct HookedApp : Orv::SApplication {
        std::vector<std::string>* log = nullptr;
        void onBeginTick(float) override { log->push_back("app begin"); }
        void onTick(float) override { log->push_back("app tick"); }
        void onSysProcMessage() override { log->push_back("message"); }
    };
    // The fixture's application is destroyed first, so that Get() afterwards returns the
    // HookedApp.
    m_app.reset();
    auto hooked = std::make_unique<HookedApp>();
    hooked->log = &m_log;
    EXPECT_EQ(Orv::SApplication::Get(), hooked.get());
    RecordingHandler first(m_log, "first");
    RecordingHandler second(m_log, "second");
    PlatformWindow* window = open(&first);
    window->setMessageHandler(&second);
    EXPECT_EQ(second.getAppWindow(), nullptr);
    m_log.clear();
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_PushEvent(&user);
    // The first turn dispatches the user event, which is logged as "message" by onSysProcMessage.
    EXPECT_TRUE(hooked->pump());
    EXPECT_FALSE(hooked->pump()); // the first frame is due at once
    EXPECT_EQ(m_log, (std::vector<std::string>{"message", "app begin", "second: tick 0", "app tick"}));
    window->destroy();
    EXPECT_FALSE(hooked->shouldQuit());
    // exit() only raises the quit flag, which shouldQuit() reports.
    hooked->exit();
    EXPECT_TRUE(hooked->shouldQuit());
}

// Get() returns the live application and returns null once that application is destroyed.
TEST_F(AppWindowTest, TheApplicationIsNoLongerReachableOnceDestroyed) {
    EXPECT_EQ(Orv::SApplication::Get(), m_app.get());
    m_app.reset();
    EXPECT_EQ(Orv::SApplication::Get(), nullptr);
}
