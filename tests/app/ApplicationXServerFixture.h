#pragma once

// The application object in-process on a private X server with a fresh data folder (HOME and the XDG
// folders in a temporary folder), no sound device; messages are read from the queue's window.

#include "orvgui/widget/SGuiContext.h" // before the X headers, whose None it would meet

#include "app/dialogs/UIMessageWindow.h"
#include "app/launch/UILaunchWindow.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/shell/Application.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/input/SKey.h"
#include "orvgui/controls/SButton.h"
#include "tests/app/FrontWidget.h"
#include "tests/app/QuietContext.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServerTest.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace AppTest {

using Qvk::UIMessageWindow;

class ApplicationXServerFixture : public TestSupport::XServerTest {
protected:
    // `tools`: X tools the tests need beyond the fixture's own.
    explicit ApplicationXServerFixture(std::initializer_list<const char*> tools = {}) : XServerTest(tools) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        m_home = std::make_unique<TestSupport::TempDir>();
        const std::string home = m_home->path().string();
        m_environment.set("HOME", home);
        m_environment.set("XDG_DATA_HOME", home + "/data");
        m_environment.set("XDG_CONFIG_HOME", home + "/config");
        m_environment.set("SDL_AUDIODRIVER", "dummy");
        TestSupport::KeepGLDriverLoaded();
    }
    void TearDown() override {
        TestSupport::PinLoadedLibraries();
        m_app.reset();
    }

    // Starts the application as after the first start's welcome, which would lie over the whole main window;
    // `welcome` true keeps it (the welcome's own tests). The splash hands on at its first frame: no test here
    // looks at it, and its second and a half of frames was most of a start.
    void start(bool welcome = false) {
        m_app = std::make_unique<Qvk::Application>();
        if (!welcome) {
            m_app->getUsageInfo().setFirstWelcome(false);
        }
        if (auto* launch = dynamic_cast<Qvk::UILaunchWindow*>(m_app->getLaunchWindow())) {
            launch->skipShowing();
        }
    }
    std::string dataFolder() const { return m_home->path().string() + "/data/Quavertonwick"; }

    bool pumpUntil(const std::function<bool()>& done, double seconds = 30.0) {
        return TestSupport::PumpUntil(*m_app, done, seconds);
    }
    // Runs `count` turns of the message loop (each takes one queued event, or steps a frame when none is
    // queued), and on until `count` frames have ticked since the call: for what the program settles within a few
    // frames, where no state tells when it is done. On a busy machine events queue up, and turns alone could all
    // go on them.
    void pumpFrames(int count) {
        TestSupport::FrameCounter frames;
        for (int i = 0; i < count; ++i) {
            m_app->pump();
        }
        EXPECT_TRUE(pumpUntil([&] { return frames.frames() >= count; })) << "the frames stopped";
    }
    UIMessageWindow* message() const { return dynamic_cast<UIMessageWindow*>(m_app->getMonopolyWindow()); }
    // Waits until the message titled `title` is mapped; its X id, or "".
    std::string waitForMessage(const char* title) {
        std::string id;
        pumpUntil([&] {
            UIMessageWindow* window = message();
            if (window == nullptr || window->getTitle() != Orv::U8String(title) || window->getAppWindow() == nullptr) {
                return false;
            }
            id = xidOf(window->getAppWindow());
            return mapped(id);
        });
        return id;
    }
    // Presses button `index` of the message window on screen and waits until that window has gone. The press
    // goes to the window's own GUI context, as its native window passes pointer input on: X input on a loaded
    // machine comes too late to wait for. Whether the message took it.
    bool pressMessageButton(int index) {
        UIMessageWindow* shown = message();
        if (shown == nullptr || index < 0 || index >= shown->getButtons().size()) {
            return false;
        }
        Orv::SWidget* button = shown->getButtons()[static_cast<unsigned>(index)];
        if (!pumpUntil([&] { return button->getGeometry().getSize().x > 0.0f; })) {
            return false;
        }
        const Orv::SVec2 at = button->getGeometry().getAbsolutePosition() + button->getGeometry().getSize() * 0.5f;
        Orv::SGuiContext* context = shown->getContext();
        const Orv::SVec2 above = at - Orv::SVec2(0.0f, 1.0f);
        context->onMouseEnter(above);
        context->onMouseMove(above);
        m_app->pump();
        m_app->pump();
        context->onMouseMove(at);
        m_app->pump();
        m_app->pump();
        context->onMouseDown(Orv::EMouseButton::Left, at);
        m_app->pump();
        context->onMouseUp(Orv::EMouseButton::Left, at);
        return pumpUntil([&] { return message() != shown; });
    }
    // Presses and releases the key `name` (xdotool's names) on the window `xid` once it has the keyboard, and
    // returns when the application has handled both.
    void key(const std::string& xid, const char* name) {
        s_server->xdotool({"windowactivate", "--sync", xid});
        // SDL sends keys to the window it has seen take the focus; a key before that is lost.
        pumpUntil([&] { return TestSupport::HasKeyboardFocus(xid); }, 10.0);
        s_server->pressKeys({"--window", xid, name});
        settleInput();
    }
    // Returns once the input that the X tools have sent so far is handled: round trips through the window
    // manager (which holds a press on a managed window until it has focused it) and on the application's
    // connection bring it into the queue, then the queue is pumped empty, two frames tick, and what they drew
    // is on the X server.
    void settleInput() {
        EXPECT_TRUE(TestSupport::SettleInput(*s_server, *m_app, 2)) << "the window manager or the frames stopped";
    }
    // Pumps messages and frames until `count` frames have ticked.
    void tickFrames(int count) { EXPECT_TRUE(TestSupport::PumpTicks(*m_app, count)) << "the frames stopped"; }
    // After an xdotool "mousedown" or "mouseup" of button `which` ("1" left, "2" middle, "3" right): pumps until
    // the application holds the button's new state, so that the next step starts after the program took it.
    void waitForButton(const char* action, const char* which) {
        const std::string button(which);
        const Orv::SKey key = button == "3"   ? Orv::SKey::MouseRight
                              : button == "2" ? Orv::SKey::MouseMiddle
                                              : Orv::SKey::MouseLeft;
        const bool down = std::string(action) == "mousedown";
        if (down || std::string(action) == "mouseup") {
            EXPECT_TRUE(pumpUntil([&] { return m_app->isKeydown(key) == down; })) << action << " reached the program";
            // The buttons' state is the server's; the event itself can still be held by the window manager (a
            // press on a window it focuses first), and moves sent now would reach the program before it.
            settleInput();
        }
    }
    // An xdotool button action ("click", "mousedown", "mouseup") of button `which`, sent through the server as
    // a user's hand would; returns once the program took it.
    void sendButton(const char* action, const char* which = "1") {
        s_server->xdotool({action, which});
        waitForButton(action, which);
        takeInput();
    }
    // Moves the pointer to `point` (pixels, rounded) of the X window `xid`; returns once the program took the move.
    void sendPointerTo(const std::string& xid, Orv::SVec2 point) {
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(static_cast<int>(std::lround(point.x))),
                           std::to_string(static_cast<int>(std::lround(point.y)))});
        takeInput();
    }
    // Returns once the input the X tools have sent so far is handled: a round trip on the application's
    // connection brings it into the queue, which is then taken whole, and a frame ends.
    void takeInput() {
        TestSupport::SyncApplicationConnection();
        tickFrames(1);
    }
    // Pumps until the main window has laid out and painted what was asked of it and no transition runs.
    void settle() {
        TestSupport::FrameCounter frames;
        EXPECT_TRUE(frames.pumpUntil(*m_app, 1, [&] { return IsQuiet(m_app->getMainWindow()->getContext()); }))
            << "the window settles";
    }
    // Waits until `window` is mapped and has taken the size the server holds for it, then lets it draw;
    // whether it got there.
    bool caughtUp(Orv::SAbstractWindow* window) {
        const std::string id = xidOf(window->getAppWindow());
        const bool done = pumpUntil([&] {
            const TestSupport::XWindowRect rect = geometry(id);
            const Orv::SVec2 size = window->getGeometry().getSize();
            return mapped(id) && std::abs(rect.width - size.x) <= 1.0f && std::abs(rect.height - size.y) <= 1.0f;
        });
        tickFrames(2);
        return done;
    }
    // Acknowledges the first-use notice of the fresh data folder; whether it came.
    bool acknowledgeFirstUse() {
        const std::string id = waitForMessage("警告：初次使用-开启前详阅");
        if (id.empty()) {
            return false;
        }
        key(id, "Return");
        return true;
    }
    // Starts the application, acknowledges the first-use notice and waits until the main window is mapped;
    // whether it got that far.
    bool startToMainWindow() {
        start();
        return acknowledgeFirstUse() && pumpUntil([&] {
                   Qvk::UIMainWindow* main = m_app->getMainWindow();
                   return main != nullptr && main->getAppWindow() != nullptr && mapped(xidOf(main->getAppWindow()));
               });
    }
    // Moves the X pointer onto the middle of `widget` of the window `xid` until the widget is under it there:
    // a move the window has not heard (it came before the window took the pointer) is made again, a pixel off.
    void pointAt(Orv::SWidget* widget, const std::string& xid) {
        const Orv::SVec2 at = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        const std::string x = std::to_string(static_cast<int>(at.x));
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(widget);
        ASSERT_NE(context, nullptr);
        int nudge = 1;
        ASSERT_TRUE(pumpUntil([&] {
            if (FrontIsIn(context, widget)) {
                return true;
            }
            nudge = 1 - nudge;
            s_server->xdotool({"mousemove", "--window", xid, x, std::to_string(static_cast<int>(at.y) + nudge)});
            return false;
        })) << "the pointer never reached "
            << widget->getIDName().data();
    }
    // A left click on the middle of `widget`, through its window's GUI context once the widget is under the
    // pointer there.
    void click(const Orv::SWidget* widget) {
        Orv::SGuiContext* context = Orv::SGuiApplication::ContextOf(const_cast<Orv::SWidget*>(widget));
        ASSERT_NE(context, nullptr);
        s_server->xdotool({"mousemove", "0", "0"});
        settleInput();
        const Orv::SVec2 at = widget->getGeometry().getAbsolutePosition() + widget->getGeometry().getSize() * 0.5f;
        ASSERT_TRUE(pumpUntil([&] {
            context->onMouseEnter(at);
            context->onMouseMove(at);
            return FrontIsIn(context, widget);
        }));
        context->onMouseDown(Orv::EMouseButton::Left, at);
        tickFrames(2);
        context->onMouseUp(Orv::EMouseButton::Left, at);
        tickFrames(4);
    }
    // The application's windows of class W that are not being destroyed, in the order they were opened.
    template <typename W> std::vector<W*> openWindows() const {
        std::vector<W*> found;
        Orv::SList<Orv::SAppWindow*>& windows = m_app->getWindows();
        for (auto* node = windows.begin().node(); node != windows.tail(); node = node->next) {
            if (node->value != nullptr && node->value->getUserData() != nullptr) {
                auto* window = dynamic_cast<W*>(static_cast<Orv::SAbstractWindow*>(node->value->getUserData()));
                if (window != nullptr && !window->isDestroyed()) {
                    found.push_back(window);
                }
            }
        }
        return found;
    }
    // The mapped windows titled `title`.
    int mappedCount(const std::string& title) const {
        return static_cast<int>(TestSupport::MappedWindows(*s_server, title).size());
    }

    std::unique_ptr<TestSupport::TempDir> m_home;
    std::unique_ptr<Qvk::Application> m_app;
};

} // namespace AppTest
