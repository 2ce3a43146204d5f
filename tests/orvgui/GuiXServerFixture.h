#pragma once

// What the widget tests on a private X server (Xvfb with openbox) stand on: the program's shared server, the
// test's DISPLAY and SDL's x11 driver (TestSupport::XServerTest), a GUI application started one of two ways,
// and the windows the test made taken down again after it.
//
//     class MyXServerTest : public GuiXServerFixture {
//     protected:
//         MyXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}
//         void SetUp() override {
//             GuiXServerFixture::SetUp();
//             if (!started()) {
//                 return; // skipped (no X tools) or failed
//             }
//             ... open the test's windows ...
//         }
//     };
//
// GuiStart::Initialised runs SGuiApplication::init on OpenGL, which makes the colour chart and the embedded
// images; GuiStart::Plain only brings up the renderer (HeadlessGL), a colour chart and the reflection
// system, and embedResources() adds the images where the test wants them. Windows made with make<W>() are
// closed and destroyed after the test, and so is a pop-up still open (so whatever its close handler
// counts into must outlive the test body); a derived TearDown with windows of its own runs closeWindows(),
// takes those down and then runs stopApplication(). Tools the suite needs besides the X server's go to the
// constructor (skipped without them, failed under CI); a suite with its own application class overrides
// makeApplication(); more environment variables go into m_environment before GuiXServerFixture::SetUp().

#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/resource/SEmbeddedResources.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/widget/SGuiApplication.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServerTest.h"
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

enum class GuiStart {
    Initialised, // SGuiApplication::init(OpenGL): chart, embedded images and all
    Plain,       // the renderer, a colour chart and the reflection system only
};

class GuiXServerFixture : public TestSupport::XServerTest {
protected:
    // `tools`: what the suite needs beyond the X server's own tools (say "import" or "xclip").
    explicit GuiXServerFixture(GuiStart start, std::initializer_list<const char*> tools = {})
        : XServerTest(tools), m_start(start) {}

    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        TestSupport::KeepGLDriverLoaded();
        m_app = makeApplication();
        ASSERT_TRUE(Orv::PlatformApplication::Get()->hasVideo()) << SDL_GetError();
        if (m_start == GuiStart::Initialised) {
            m_app->init(Orv::SRenderer::OpenGL, nullptr);
            TestSupport::PinLoadedLibraries();
            return;
        }
        m_gl = std::make_unique<TestSupport::HeadlessGL>();
        ASSERT_TRUE(m_gl->ok()) << m_gl->log();
        Orv::SColorChart::SetInUse(&m_chart);
        Orv::SReflectSystem::Init(false);
    }

    void TearDown() override {
        closeWindows();
        stopApplication();
        endOtherProgram();
    }
    // Closes a pop-up still open, then destroys the windows made with make<W>().
    void closeWindows() {
        if (m_app != nullptr) {
            m_app->closePopupWindow();
        }
        for (Orv::SAbstractWindow* window : m_windows) {
            if (!window->isDestroyed()) {
                window->close();
                window->destroyAll(false);
            }
        }
    }
    // Deletes the destroyed widgets, then the application and what SetUp brought up for it.
    void stopApplication() {
        // What the windows loaded (GLX, the X driver) must stay mapped for the leak check at exit.
        TestSupport::PinLoadedLibraries();
        if (m_app != nullptr) {
            m_app->cleanDeprecatedWidgets();
        }
        m_app.reset();
        m_resources.reset(); // after every widget: styles hold its images
        if (m_gl != nullptr) {
            Orv::SColorChart::SetInUse(nullptr);
            m_gl.reset();
        }
    }

    // The application SetUp starts; a suite that needs its own kind overrides this.
    virtual std::unique_ptr<Orv::SGuiApplication> makeApplication() { return std::make_unique<Orv::SGuiApplication>(); }

    // The embedded images (shadow, glyphs, icons) an initialised application makes, for GuiStart::Plain.
    void embedResources() { m_resources = std::make_unique<Orv::SEmbeddedResources>(); }

    // A window of class W constructed with `args`, closed and destroyed after the test.
    template <typename W, typename A> W* make(A& args) {
        auto* window = new W();
        window->construct(&args);
        m_windows.push_back(window);
        return window;
    }

    // Shows the window and waits until the manager has mapped it (and done with it: placed, focused) and the
    // application has drawn it; its X id.
    std::string showMapped(Orv::SAbstractWindow* window, Orv::EWindowShowMode mode = Orv::EWindowShowMode::Normal) {
        window->show(mode);
        const std::string id = xidOf(window->getAppWindow());
        EXPECT_TRUE(pumpUntil([&] { return mapped(id); })) << s_server->run({"xwininfo", "-id", id});
        settleInput();
        return id;
    }

    // Pumps messages and frames until `done` holds (bounded); whether it did.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        return TestSupport::PumpUntil(*m_app, done, seconds);
    }
    // Runs `count` turns of the message loop (each takes one queued event, or steps a frame when none is
    // queued): for what the program settles within a few turns, where no state tells when it is done.
    void pumpFrames(int count) {
        for (int i = 0; i < count; ++i) {
            m_app->pump();
        }
    }
    // Pumps until `count` frames have ticked.
    void tickFrames(int count) { EXPECT_TRUE(TestSupport::PumpTicks(*m_app, count)) << "the frames stopped"; }
    // Moves the pointer to (x, y) of window `xid` until `context` (that window's) hears it there: a move made
    // while the manager still holds the pointer after a drag goes to the manager, so it is made again.
    // (A template, so that this header needs no GUI context header, which meets Xlib's macros badly.)
    template <typename Context> bool pointUntilHeard(Context* context, const std::string& xid, int x, int y) {
        int nudge = 0;
        return pumpUntil([&] {
            if (context->getPointer() == Orv::SVec2(static_cast<float>(x), static_cast<float>(y))) {
                return true;
            }
            nudge = 1 - nudge;
            s_server->xdotool({"mousemove", "--window", xid, std::to_string(x - nudge), std::to_string(y)});
            return false;
        });
    }
    // Presses the left button where the pointer is, over a part of window `xid` that moves the window, and
    // returns once the window manager has taken the drag over: it does so once the program has handed it the
    // press, and a move before that is lost, so a one-pixel step is made until the window follows.
    void pressToDragWindow(const std::string& xid) {
        const int before = geometry(xid).x;
        s_server->xdotool({"mousedown", "1"});
        int nudge = 0;
        ASSERT_TRUE(pumpUntil([&] {
            nudge = 1 - nudge;
            s_server->xdotool({"mousemove_relative", "--", nudge == 1 ? "1" : "-1", "0"});
            return geometry(xid).x != before;
        })) << "the manager never took the drag";
    }
    // Returns once the input the X tools have sent so far is handled: a round trip on the application's
    // connection brings it into the queue, which is then taken whole, and a frame ends.
    void takeInput() {
        TestSupport::SyncApplicationConnection();
        tickFrames(1);
    }
    // Returns once the input the X tools have sent so far and what the window manager did with the windows (map,
    // place, focus, raise, restore) are handled, `frames` frames have run on them (the pointer pass, hover,
    // layout, paint) and their pictures are on the X server.
    void settleInput(int frames = 2) {
        EXPECT_TRUE(TestSupport::SettleInput(*s_server, *m_app, frames)) << "the window manager or the frames stopped";
    }

    // Moves the pointer onto a window point in two steps, so that the controls there hear a move, and returns
    // once the application has handled each step.
    void pointAt(const std::string& xid, int x, int y) {
        TestSupport::MoveInTwoSteps(*s_server, xid, x, y, [&] { settleInput(); });
        settleInput();
    }
    // The same, then waits until `arrived` holds; whether it did.
    bool pointAt(const std::string& xid, int x, int y, const std::function<bool()>& arrived) {
        TestSupport::MoveInTwoSteps(*s_server, xid, x, y, [&] { settleInput(); });
        return pumpUntil(arrived);
    }
    // A left click at a window point, returning once the application has handled it.
    void clickAt(const std::string& xid, int x, int y) {
        pointAt(xid, x, y);
        s_server->xdotool({"click", "1"});
        settleInput();
    }
    // Starts another program (xmessage, a tool the suite names) showing a window titled `title` at (x, y) of the
    // screen and gives that window's X id once it is mapped ("" when it never showed). It ends at tear-down.
    std::string showOtherProgram(const std::string& title, int x, int y) {
        endOtherProgram();
        m_other_program = TestSupport::Spawn(
            {"xmessage", "-title", title, "-geometry", "240x90+" + std::to_string(x) + "+" + std::to_string(y), title},
            {"DISPLAY=" + s_server->display()});
        std::string xid;
        if (m_other_program > 0) {
            pumpUntil([&] { return !(xid = TestSupport::FindMappedWindow(*s_server, title)).empty(); });
        }
        return xid;
    }
    void endOtherProgram() {
        if (m_other_program > 0) {
            kill(m_other_program, SIGTERM);
            TestSupport::WaitExit(m_other_program);
            m_other_program = -1;
        }
    }
    // A left press held over a few frames, as a hand makes it, where the pointer is.
    void press() { ASSERT_TRUE(TestSupport::HoldLeftPress(*s_server, *m_app)); }

    std::unique_ptr<Orv::SGuiApplication> m_app;

private:
    GuiStart m_start;
    std::unique_ptr<TestSupport::HeadlessGL> m_gl;
    Orv::SColorChart m_chart;
    std::unique_ptr<Orv::SEmbeddedResources> m_resources;
    std::vector<Orv::SAbstractWindow*> m_windows;
    pid_t m_other_program = -1;
};
