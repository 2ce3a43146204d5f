#include "orvapp/application/SApplication.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformWindow.h"
#include "tests/orvapp/AppWindowTestSupport.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServerTest.h"
#include "tests/support/XWindowProbe.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Xlib defines names such as None and Bool as macros: after everything else.
#include "tests/orvapp/XdndTestSource.h"

#include <SDL2/SDL_syswm.h>
#include <X11/extensions/shape.h>

using Orv::PlatformWindow;
using Orv::SAppWindow;
using Orv::SWindowStyle;
using OrvAppTesting::RecordingHandler;
using TestSupport::XServer;

namespace {

// The program's private X server (with openbox); each test runs its own application on it.
class AppXServerTest : public TestSupport::XServerTest {
protected:
    void SetUp() override {
        XServerTest::SetUp();
        if (!started()) {
            return;
        }
        startApp(*s_server);
    }
    void TearDown() override { m_app.reset(); } // closes windows a failed test left, while their handlers live

    // A recording handler that outlives the application (so windows left open are closed safely).
    RecordingHandler& newHandler(const std::string& name = "") { return m_handlers.emplace_back(m_log, name); }

    void startApp(const XServer& server) {
        m_app.reset();
        useDisplay(server);
        m_app = std::make_unique<Orv::SApplication>();
        ASSERT_TRUE(Orv::PlatformApplication::Get()->hasVideo()) << SDL_GetError();
    }

    // A shown window and its X id, once the window manager has mapped it.
    PlatformWindow* openShown(const std::string& title, RecordingHandler* handler, const SWindowStyle* style = nullptr,
                              std::string* xid = nullptr) {
        auto* window = static_cast<PlatformWindow*>(SAppWindow::Create(title.c_str(), Orv::SPoint2F(100.0f, 100.0f),
                                                                       Orv::SSizeF(400.0f, 300.0f), nullptr,
                                                                       const_cast<SWindowStyle*>(style), handler));
        window->show(SAppWindow::Normal);
        const std::string id = xidOf(window);
        EXPECT_TRUE(pumpUntil([&] { return mapped(id); }))
            << title << " was never mapped: " << s_server->run({"xwininfo", "-id", id});
        if (xid != nullptr) {
            *xid = id;
        }
        return window;
    }

    // Pumps the application until `done` holds (bounded).
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
        return TestSupport::PumpUntil(*m_app, done, seconds);
    }
    bool heard(const std::string& line, double seconds = 10.0) {
        return pumpUntil([&] { return std::find(m_log.begin(), m_log.end(), line) != m_log.end(); }, seconds);
    }

    std::vector<std::string> m_log;
    std::list<RecordingHandler> m_handlers;
    std::unique_ptr<Orv::SApplication> m_app;
};

} // namespace

TEST_F(AppXServerTest, ClicksKeysWheelAndTypedTextReachTheHandler) {
    RecordingHandler& handler = newHandler();
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick input", &handler, nullptr, &xid);
    ASSERT_FALSE(xid.empty());

    ASSERT_TRUE(s_server->xdotool({"mousemove", "--window", xid, "50", "40"}));
    EXPECT_TRUE(heard("mouseMove 50,40")) << testing::PrintToString(m_log);
    ASSERT_TRUE(s_server->xdotool({"click", "1"}));
    EXPECT_TRUE(heard("mouseUp 0 50,40")) << testing::PrintToString(m_log);
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "mouseDown 0 50,40"), m_log.end());
    ASSERT_TRUE(s_server->xdotool({"click", "3"}));
    EXPECT_TRUE(heard("mouseUp 1 50,40"));
    ASSERT_TRUE(s_server->xdotool({"click", "4"}));
    EXPECT_TRUE(heard("wheel 1 50,40"));
    ASSERT_TRUE(s_server->xdotool({"click", "5"}));
    EXPECT_TRUE(heard("wheel -1 50,40"));

    s_server->xdotool({"windowactivate", "--sync", xid});
    EXPECT_TRUE(pumpUntil([&] { return window->isActive(); })) << "the window never got the focus";
    ASSERT_TRUE(s_server->pressKeys({"a"}));
    EXPECT_TRUE(heard("keyUp 0x41")) << testing::PrintToString(m_log);
    const auto down = std::find(m_log.begin(), m_log.end(), "keyDown 0x41");
    const auto character = std::find(m_log.begin(), m_log.end(), "char 0x61");
    EXPECT_NE(down, m_log.end());
    EXPECT_NE(character, m_log.end());
    EXPECT_LT(down, character); // the key, then its character

    // xdotool binds a spare key code to the character only while it types: keep pumping meanwhile, so
    // the key is looked up before the binding goes again.
    const pid_t typing = s_server->spawn({"xdotool", "type", "--delay", "200", "中"});
    ASSERT_GT(typing, 0);
    EXPECT_TRUE(heard("char 0x4E2D")) << testing::PrintToString(m_log);
    TestSupport::WaitExit(typing);
    window->destroy();
}

TEST_F(AppXServerTest, TheWindowManagerSeesTitleAndRequestedStates) {
    RecordingHandler& handler = newHandler();
    SWindowStyle style;
    style.topmost = true;
    style.taskbar = false;
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick states", &handler, &style, &xid);
    window->setTitle(Orv::U16String(u"Quavertonwick 属性窗口"));
    ASSERT_FALSE(xid.empty());
    // The window manager takes the states when it manages the window, or later from the window's request,
    // whichever it sees first: waited for, as is the title.
    std::string properties;
    EXPECT_TRUE(pumpUntil([&] {
        properties = s_server->run({"xprop", "-id", xid, "_NET_WM_NAME", "_NET_WM_STATE"});
        return properties.find("_NET_WM_STATE_ABOVE") != std::string::npos &&
               properties.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos &&
               properties.find("\"Quavertonwick 属性窗口\"") != std::string::npos;
    })) << properties;

    // A plain window asks for neither state.
    RecordingHandler& plainHandler = newHandler();
    std::string plainId;
    PlatformWindow* plain = openShown("Quavertonwick plain", &plainHandler, nullptr, &plainId);
    // Once the window manager lists the window among its clients it has taken the states the window asked for.
    EXPECT_TRUE(pumpUntil([&] {
        return s_server->run({"xprop", "-root", "_NET_CLIENT_LIST"}).find(plainId) != std::string::npos;
    })) << "the window manager never managed the plain window";
    EXPECT_TRUE(TestSupport::WindowManagerRoundTrip(*s_server)) << "the window manager never answered";
    const std::string plainStates = s_server->run({"xprop", "-id", plainId, "_NET_WM_STATE"});
    EXPECT_EQ(plainStates.find("_NET_WM_STATE_ABOVE"), std::string::npos) << plainStates;
    EXPECT_EQ(plainStates.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << plainStates;

    window->destroy();
    plain->destroy();
}

TEST_F(AppXServerTest, PopUpToolAndNoActivateWindowsGetTheirKinds) {
    SWindowStyle popup;
    popup.frame = false;
    popup.type = 1;
    popup.taskbar = false;
    popup.resizable = false;
    popup.topmost = true;
    popup.activatable = false;
    RecordingHandler& popupHandler = newHandler("popup");
    auto* menu =
        static_cast<PlatformWindow*>(SAppWindow::Create("Quavertonwick popup", Orv::SPoint2F(300.0f, 200.0f),
                                                        Orv::SSizeF(160.0f, 120.0f), nullptr, &popup, &popupHandler));
    menu->show(SAppWindow::NoActivate);
    const std::string popupId = xidOf(menu);
    ASSERT_TRUE(pumpUntil([&] { return mapped(popupId); }));
    const std::string info = s_server->run({"xwininfo", "-id", popupId});
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left X:  300"), std::string::npos) << info;
    EXPECT_NE(info.find("Width: 160"), std::string::npos) << info;
    EXPECT_FALSE(menu->isActive());

    SWindowStyle tool;
    tool.type = 2;
    tool.activatable = false;
    RecordingHandler& toolHandler = newHandler("tool");
    std::string toolId;
    PlatformWindow* palette = openShown("Quavertonwick tool", &toolHandler, &tool, &toolId);
    const std::string toolProperties = s_server->run({"xprop", "-id", toolId, "_NET_WM_WINDOW_TYPE", "WM_HINTS"});
    EXPECT_NE(toolProperties.find("_NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << toolProperties;
    EXPECT_NE(toolProperties.find("accepts input or input focus: False"), std::string::npos) << toolProperties;
    // Clicking a window that refuses activation leaves it inactive, and the click still arrives.
    s_server->xdotool({"mousemove", "--window", toolId, "20", "20"});
    s_server->xdotool({"click", "1"});
    EXPECT_TRUE(heard("tool: mouseUp 0 20,20")) << testing::PrintToString(m_log);
    EXPECT_FALSE(palette->isActive());
    menu->destroy();
    palette->destroy();
}

TEST_F(AppXServerTest, ADroppedFileReachesTheHandlerWithItsWholePath) {
    TestSupport::TempDir folder;
    std::filesystem::path deep = folder.path();
    for (int i = 0; i < 5; ++i) {
        deep /= std::string(60, static_cast<char>('k' + i)) + " 乐谱";
    }
    std::filesystem::create_directories(deep);
    const std::string file = (deep / "八音盒 #1.qvp").string();
    std::ofstream(file) << "x";
    ASSERT_GT(file.size(), 300u);

    SWindowStyle style;
    style.allow_file_drop = true;
    RecordingHandler& handler = newHandler();
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick drop", &handler, &style, &xid);
    ASSERT_FALSE(xid.empty());
    const std::string aware = s_server->run({"xprop", "-id", xid, "XdndAware"});
    EXPECT_NE(aware.find("XdndAware(ATOM)"), std::string::npos) << aware;

    OrvAppTesting::XdndTestSource source(s_server->display(), std::stoul(xid, nullptr, 0), 300, 250,
                                         {file, deep.string()});
    EXPECT_TRUE(heard("drop 2", 20.0)) << testing::PrintToString(m_log);
    ASSERT_EQ(handler.drops.size(), 2u);
    EXPECT_EQ(std::string(handler.drops[0].path.data()), file);
    EXPECT_EQ(handler.drops[0].is_directory, 0);
    EXPECT_EQ(std::string(handler.drops[1].path.data()), deep.string());
    EXPECT_EQ(handler.drops[1].is_directory, 1);
    EXPECT_TRUE(source.accepted());

    // A window that does not take files offers no drop target.
    RecordingHandler& otherHandler = newHandler();
    std::string otherId;
    PlatformWindow* other = openShown("Quavertonwick no drop", &otherHandler, nullptr, &otherId);
    const std::string notAware = s_server->run({"xprop", "-id", otherId, "XdndAware"});
    EXPECT_EQ(notAware.find("XdndAware(ATOM)"), std::string::npos) << notAware;
    window->destroy();
    other->destroy();
}

TEST_F(AppXServerTest, CursorKeyStateMonitorsAndScaleOnAPlainServer) {
    Orv::PlatformApplication* platform = Orv::PlatformApplication::Get();
    EXPECT_FLOAT_EQ(m_app->getDpi(), 1.0f); // a plain Xvfb claims 100 DPI: the 100 % step
    EXPECT_EQ(m_app->getMonitorRectFromPosition(Orv::SVec2(10.0f, 10.0f)), Orv::SRectF(0.0f, 0.0f, 1280.0f, 800.0f));
    // Left of every monitor: the primary one.
    EXPECT_EQ(m_app->getMonitorRectFromPosition(Orv::SVec2(-500.0f, 10.0f)), Orv::SRectF(0.0f, 0.0f, 1280.0f, 800.0f));
    EXPECT_EQ(platform->getWorkAreaRectFromPosition(Orv::SVec2(10.0f, 10.0f)),
              Orv::SRectF(0.0f, 0.0f, 1280.0f, 800.0f));

    RecordingHandler& handler = newHandler();
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick state", &handler, nullptr, &xid);
    s_server->xdotool({"windowactivate", "--sync", xid});
    ASSERT_TRUE(pumpUntil([&] { return window->isActive(); }));

    ASSERT_TRUE(s_server->xdotool({"mousemove", "300", "200"}));
    EXPECT_EQ(m_app->getMousePosition(), Orv::SPoint2F(300.0f, 200.0f));
    m_app->setMousePosition(Orv::SPoint2F(10.7f, 20.2f));
    EXPECT_NE(s_server->run({"xdotool", "getmouselocation"}).find("x:10 y:20"), std::string::npos);

    ASSERT_TRUE(s_server->xdotool({"keydown", "Control_R"}));
    EXPECT_TRUE(pumpUntil([&] { return m_app->isKeydown(Orv::SKey::RightControl); }));
    // (xdotool presses both Control keys on this server; left and right apart are tested without X.)
    EXPECT_TRUE(m_app->isKeydown(Orv::SKey(0x11)));
    ASSERT_TRUE(s_server->xdotool({"keyup", "Control_R"}));
    EXPECT_TRUE(pumpUntil([&] { return !m_app->isKeydown(Orv::SKey::RightControl); }));

    ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
    EXPECT_TRUE(m_app->isKeydown(Orv::SKey::MouseLeft)); // asked of the server, whatever is queued
    EXPECT_FALSE(m_app->isKeydown(Orv::SKey::MouseRight));
    ASSERT_TRUE(s_server->xdotool({"mouseup", "1"}));
    EXPECT_FALSE(m_app->isKeydown(Orv::SKey::MouseLeft));
    window->destroy();
}

TEST_F(AppXServerTest, AServerAt144DpiScalesUnitsByOneAndAHalf) {
    XServer hidpi(144);
    QVK_SKIP_WITHOUT_X(hidpi);
    startApp(hidpi);
    EXPECT_FLOAT_EQ(m_app->getDpi(), 1.5f);
    m_app->setDpiMultiplier(1.25f);
    EXPECT_FLOAT_EQ(m_app->getDpi(), 1.875f);
    m_app->setDpiMultiplier(1.0f);
    const Orv::SRectF monitor = m_app->getMonitorRectFromPosition(Orv::SVec2(10.0f, 10.0f));
    EXPECT_FLOAT_EQ(monitor.right, 1280.0f / 1.5f);
    EXPECT_FLOAT_EQ(monitor.bottom, 800.0f / 1.5f);

    RecordingHandler& handler = newHandler();
    auto* window =
        static_cast<PlatformWindow*>(SAppWindow::Create("Quavertonwick scaled", Orv::SPoint2F(100.0f, 100.0f),
                                                        Orv::SSizeF(400.0f, 300.0f), nullptr, nullptr, &handler));
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(600, 450));
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "size 400x300 600x450"), m_log.end())
        << testing::PrintToString(m_log);
    window->destroy();
    m_app.reset(); // before its server goes
}

TEST_F(AppXServerTest, SizeStatesLimitsAndACaptionDragUnderTheWindowManager) {
    RecordingHandler& handler = newHandler();
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick sizes", &handler, nullptr, &xid);
    window->maximize();
    EXPECT_TRUE(heard("maximize 1")) << testing::PrintToString(m_log);
    EXPECT_TRUE(pumpUntil([&] { return window->isMaximized(); }));
    window->restore();
    EXPECT_TRUE(heard("maximize 0")) << testing::PrintToString(m_log);
    window->minimize();
    EXPECT_TRUE(heard("minimize 1")) << testing::PrintToString(m_log);
    window->restore();
    EXPECT_TRUE(heard("minimize 0")) << testing::PrintToString(m_log);

    // The window manager is told the limits; a resize below them ends at the minimum.
    window->setMinSize(Orv::SSizeF(200.0f, 100.0f));
    window->setSize(Orv::SSizeF(300.0f, 200.0f), true);
    EXPECT_TRUE(heard("size 300x200 300x200")) << testing::PrintToString(m_log);
    s_server->xdotool({"windowsize", xid, "50", "20"});
    EXPECT_TRUE(pumpUntil([&] { return window->getClientPixelSize() == Orv::SSize(200, 100); }))
        << window->getClientPixelSize().width << " x " << window->getClientPixelSize().height;
    const std::string hints = s_server->run({"xprop", "-id", xid, "WM_NORMAL_HINTS"});
    EXPECT_NE(hints.find("program specified minimum size: 200 by 100"), std::string::npos) << hints;
    window->destroy();

    // A frameless window whose caption area is marked moves when the caption is dragged (SDL's hit test
    // hands the drag to the window manager).
    SWindowStyle frameless;
    frameless.native_frame = false;
    frameless.frame = false;
    RecordingHandler& dragged = newHandler("dragged");
    std::string dragId;
    PlatformWindow* panel = openShown("Quavertonwick drag", &dragged, &frameless, &dragId);
    panel->setHitArea(SAppWindow::HitArea::Caption);
    const Orv::SPoint2F before = panel->getPosition(true);
    s_server->xdotool({"mousemove", "--window", dragId, "200", "10"});
    s_server->xdotool({"mousedown", "1"});
    EXPECT_TRUE(heard("dragged: ncMouseDown 0")) << testing::PrintToString(m_log);
    // SDL has asked the manager to move the window: once the manager has handled that, it holds the pointer.
    ASSERT_TRUE(TestSupport::WindowManagerRoundTrip(*s_server)) << "the window manager never answered";
    s_server->xdotool({"mousemove_relative", "--", "40", "30"});
    s_server->xdotool({"mousemove_relative", "--", "40", "30"});
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return panel->getPosition(true).x > before.x + 40.0f; }))
        << before.x << " -> " << panel->getPosition(true).x;
    panel->destroy();
}

TEST_F(AppXServerTest, AWindowFirstShownMaximizedIsMappedAtTheManagersSizeAndToldItOnceBeforeItsShow) {
    // Frameless, as the main window: the manager maximizes it to the whole work area.
    SWindowStyle frameless;
    frameless.native_frame = false;
    frameless.frame = false;
    RecordingHandler& handler = newHandler();
    auto* window =
        static_cast<PlatformWindow*>(SAppWindow::Create("Quavertonwick maximized first", Orv::SPoint2F(100.0f, 100.0f),
                                                        Orv::SSizeF(400.0f, 300.0f), nullptr, &frameless, &handler));
    SDL_Rect area{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
    const std::string full = "size " + std::to_string(area.w) + "x" + std::to_string(area.h) + " " +
                             std::to_string(area.w) + "x" + std::to_string(area.h);
    const size_t made = m_log.size();
    window->show(SAppWindow::Maximized);
    const std::string xid = xidOf(window);
    EXPECT_TRUE(mapped(xid)) << "show returned before the map";
    // By the time the window draws (its show) it knows the size the manager mapped it at: no frame is made
    // at the size asked for, nor the target twice.
    const std::vector<std::string> shown(m_log.begin() + static_cast<long>(made), m_log.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"maximize 1", full, "show"})) << testing::PrintToString(m_log);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->getClientPixelSize(), Orv::SSize(area.w, area.h));
    // The manager's own word on the size comes later and changes nothing.
    ASSERT_TRUE(TestSupport::WindowManagerRoundTrip(*s_server)) << "the window manager never answered";
    ASSERT_TRUE(pumpUntil([] { return true; })); // takes in what is queued
    EXPECT_EQ(
        std::count_if(m_log.begin(), m_log.end(), [](const std::string& line) { return line.rfind("size ", 0) == 0; }),
        2)
        << testing::PrintToString(m_log);

    // A restore returns to the size the window was made at.
    window->restore();
    EXPECT_TRUE(heard("maximize 0")) << testing::PrintToString(m_log);
    EXPECT_TRUE(pumpUntil([&] { return window->getClientPixelSize() == Orv::SSize(400, 300); }))
        << window->getClientPixelSize().width << " x " << window->getClientPixelSize().height;
    EXPECT_TRUE(heard("size 400x300 400x300")) << testing::PrintToString(m_log);
    window->destroy();
}

TEST_F(AppXServerTest, AFramedWindowIsPlacedByItsClientAreaInsideTheManagersFrame) {
    RecordingHandler& handler = newHandler();
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick framed", &handler, nullptr, &xid);
    // openbox has put its frame around the window by now.
    ASSERT_TRUE(pumpUntil([&] { return window->getBorderThickness().top > 0.0f; }));
    const Orv::SRectF frame = window->getBorderThickness();
    window->setPosition(Orv::SPoint2F(200.0f, 150.0f), true);
    EXPECT_TRUE(pumpUntil([&] {
        const std::string info = s_server->run({"xwininfo", "-id", xid});
        return info.find("Absolute upper-left X:  200") != std::string::npos &&
               info.find("Absolute upper-left Y:  150") != std::string::npos;
    })) << s_server->run({"xwininfo", "-id", xid});
    EXPECT_TRUE(pumpUntil([&] { return window->getPosition(true) == Orv::SPoint2F(200.0f, 150.0f); }));
    EXPECT_EQ(window->getPosition(false), Orv::SPoint2F(200.0f - frame.left, 150.0f - frame.top));
    EXPECT_EQ(window->getSize(false),
              Orv::SSizeF(400.0f + frame.left + frame.right, 300.0f + frame.top + frame.bottom));
    EXPECT_EQ(window->getSize(true), Orv::SSizeF(400.0f, 300.0f));
    EXPECT_EQ(window->getBelongMonitorRect(), Orv::SRectF(0.0f, 0.0f, 1280.0f, 800.0f));
    window->destroy();
}

TEST_F(AppXServerTest, ACornerSizeRoundsTheWindowsShapeAndZeroRemovesIt) {
    RecordingHandler& handler = newHandler();
    SWindowStyle style;
    style.native_frame = false;
    style.frame = false;
    style.corner_size = 16;
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick rounded", &handler, &style, &xid);
    ASSERT_FALSE(xid.empty());
    Display* display = XOpenDisplay(s_server->display().c_str());
    ASSERT_NE(display, nullptr);
    const Window xwindow = std::stoul(xid, nullptr, 16);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window->getNativeHandle()), &width, &height);

    // The rectangles of the bounding shape: the top row starts inside the corner, a middle row spans the
    // whole width.
    const auto shapeRows = [&] {
        int count = 0;
        int ordering = 0;
        XRectangle* rectangles = XShapeGetRectangles(display, xwindow, ShapeBounding, &count, &ordering);
        std::vector<XRectangle> rows(rectangles, rectangles + count);
        XFree(rectangles);
        return rows;
    };
    const auto spanAt = [](const std::vector<XRectangle>& rows, int y) {
        for (const XRectangle& r : rows) {
            if (y >= r.y && y < r.y + r.height) {
                return std::make_pair(static_cast<int>(r.x), static_cast<int>(r.x + r.width));
            }
        }
        return std::make_pair(-1, -1);
    };
    std::vector<XRectangle> rows = shapeRows();
    EXPECT_GT(rows.size(), 2u);
    EXPECT_GT(spanAt(rows, 0).first, 2);
    EXPECT_EQ(spanAt(rows, height / 2).first, 0);
    EXPECT_GE(spanAt(rows, height / 2).second, width);

    style.corner_size = 0;
    window->setStyle(style);
    window->updateStyle();
    rows = shapeRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(spanAt(rows, 0).first, 0);
    XCloseDisplay(display);
    window->destroy();
}

TEST_F(AppXServerTest, AnIdlePumpWaitsUntilInputOrAWakeUpFromAnotherThreadEndsTheWait) {
    RecordingHandler& handler = newHandler();
    std::string xid;
    PlatformWindow* window = openShown("Quavertonwick idle", &handler, nullptr, &xid);
    ASSERT_FALSE(xid.empty());
    Orv::SApplication_Impl* impl = m_app->getImpl();
    // Nothing asks for frames: once the second after the window's own events is over, the pump waits.
    const int64_t first = impl->getIdleWaits();
    ASSERT_TRUE(pumpUntil([&] { return impl->getIdleWaits() > first; }));
    // From now on only input or a wake-up can end a wait in time; one that runs to this limit fails the test.
    impl->setIdleWaitLimit(static_cast<int64_t>(TestSupport::Scaled(60.0) * 1000000.0));
    const int64_t timeouts = impl->getIdleTimeouts();

    const pid_t move = s_server->spawn({"xdotool", "mousemove", "--window", xid, "30", "20"});
    ASSERT_GT(move, 0);
    EXPECT_TRUE(heard("mouseMove 30,20")) << testing::PrintToString(m_log);
    TestSupport::WaitExit(move);
    EXPECT_EQ(impl->getIdleTimeouts(), timeouts) << "the pointer's move did not end the wait";

    // After the second of frames that follows input, the pump waits again; another thread ends that wait once
    // it has begun.
    const int64_t waited = impl->getIdleWaits();
    std::thread other([impl, waited] {
        TestSupport::YieldUntil([&] { return impl->getIdleWaits() > waited; }, 60.0);
        Orv::SApplication::Wake();
    });
    EXPECT_TRUE(pumpUntil([&] { return impl->getIdleWaits() > waited; }));
    other.join();
    EXPECT_EQ(impl->getIdleTimeouts(), timeouts) << "the wake-up did not end the wait";
    m_log.clear();
    EXPECT_TRUE(pumpUntil([&] { return !m_log.empty(); }));
    EXPECT_EQ(m_log.front().rfind("tick ", 0), 0u) << "the frame after the wake-up: " << testing::PrintToString(m_log);
    window->destroy();
}
