// The virtual crank window on a private X server (Xvfb with openbox), driven with xdotool as a hand turns
// it: it opens borderless, 150 x 150, on top and without a taskbar entry at the main window's position +
// (200, 200), and opening it again replaces it; a press on the plate moves it; a clockwise circle on the
// knob plays the project in crank mode (the test renders the sound device's buffers itself), and holding
// still or letting go stops it through the decay; a counter-clockwise circle never plays; without a project
// the crank turns and nothing plays; closing the window mid-turn stops the playback it started.

#include "tests/app/ProgramEditor.h"
#include "tests/orvgui/GuiXServerFixture.h"

#include "app/dialogs/UIVirtualCrankWindow.h"
#include "app/services/ClassRegistration.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using Qvk::UIVirtualCrankWindow;

namespace {

constexpr uint32_t EndTick = 480u * 2000u; // far beyond what a test plays

class VirtualCrankXServerTest : public GuiXServerFixture {
protected:
    VirtualCrankXServerTest() : GuiXServerFixture(GuiStart::Initialised, {"import"}) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        Qvk::RegisterProgramClasses();
        if (!started()) {
            return;
        }
        program = std::make_unique<AppTest::ProgramEditor>();
        program->project->setPPQ(480);
        program->endAt(EndTick);

        SWindow::ConstructArgs mainArgs = SWindow::MakeConstructArgs();
        mainArgs.title = U8String("Quavertonwick crank main");
        mainArgs.position = SVec2(60.0f, 50.0f);
        mainArgs.size = SVec2(600.0f, 500.0f);
        mainWindow = make<SWindow>(mainArgs);
        showMapped(mainWindow);
    }

    void TearDown() override {
        for (UIVirtualCrankWindow* window : {UIVirtualCrankWindow::GetOpened()}) {
            if (window != nullptr && !window->isDestroyed()) {
                window->destroyAll(false);
            }
        }
        closeWindows();
        if (m_app != nullptr) {
            m_app->cleanDeprecatedWidgets();
        }
        program.reset();
        stopApplication();
    }

    UIVirtualCrankWindow* open() {
        UIVirtualCrankWindow* window = UIVirtualCrankWindow::Open(mainWindow);
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return nullptr;
        }
        xid = xidOf(window->getAppWindow());
        // Placed by the manager before it maps the window; then its first frames.
        EXPECT_TRUE(pumpUntil([&] {
            const TestSupport::XWindowRect rect = geometry(xid);
            return mapped(xid) && rect.width == static_cast<int>(window->getGeometry().getSize().x) &&
                   rect.height == static_cast<int>(window->getGeometry().getSize().y);
        }));
        pumpFrames(2);
        return window;
    }
    // Moves the pointer to (x, y) of the crank's window until the window hears it there.
    bool pointerAt(int x, int y) { return pointUntilHeard(crank->getContext(), xid, x, y); }

    // Pumps for `seconds` while rendering the sound device's buffers as a device would (10 ms a poll).
    void play(double seconds) {
        pumpUntil(
            [&] {
                renderBuffer();
                return false;
            },
            seconds);
    }
    bool playUntil(const std::function<bool()>& done, double seconds = 10.0) {
        return pumpUntil(
            [&] {
                renderBuffer();
                return done();
            },
            seconds);
    }
    void renderBuffer() {
        std::vector<float> buffer(441 * 2);
        program->player().audioTick(reinterpret_cast<uint8_t*>(buffer.data()),
                                    static_cast<unsigned int>(buffer.size() * sizeof(float)));
    }

    // A window point (units) on the circle the knob runs on, at `degrees` (0 right, 90 down).
    static SVec2 OnCircle(float degrees) {
        const float radians = degrees * 3.14159265f / 180.0f;
        return SVec2(75.0f + 60.0f * std::cos(radians), 75.0f + 60.0f * std::sin(radians));
    }
    void moveTo(SVec2 at) {
        s_server->xdotool({"mousemove", "--window", xid, std::to_string(static_cast<int>(std::lround(at.x))),
                           std::to_string(static_cast<int>(std::lround(at.y)))});
    }
    // Takes the knob where the arm points now and drags it round `turns` times, clockwise or not, in steps
    // of 15 degrees with a few frames each; the button stays down.
    void grabAndTurn(float turns, bool clockwise) {
        const SVec2 arm = crank->getArmDirection();
        const float start = std::atan2(arm.y, arm.x) * 180.0f / 3.14159265f;
        pointAt(xid, static_cast<int>(std::lround(OnCircle(start).x)),
                static_cast<int>(std::lround(OnCircle(start).y)));
        ASSERT_TRUE(pumpUntil([&] { return crank->isHovering(); })) << "the knob does not hear the pointer";
        ASSERT_TRUE(s_server->xdotool({"mousedown", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return crank->isDragging(); })) << "the press on the knob did not take it";
        const int steps = static_cast<int>(turns * 24.0f);
        for (int i = 1; i <= steps; ++i) {
            moveTo(OnCircle(start + (clockwise ? 15.0f : -15.0f) * static_cast<float>(i)));
            play(0.04);
        }
    }

    std::unique_ptr<AppTest::ProgramEditor> program;
    SWindow* mainWindow = nullptr;
    UIVirtualCrankWindow* crank = nullptr;
    std::string xid;
};

TEST_F(VirtualCrankXServerTest, OpensFramelessOnTopAtTheMainWindowAndOpeningAgainReplacesIt) {
    crank = open();
    ASSERT_NE(crank, nullptr);
    EXPECT_STREQ(crank->getClass()->getName(), "UIVirtualCrankWindow");
    EXPECT_EQ(SClassFactory::GetClass("UIVirtualCrankWindow"), UIVirtualCrankWindow::StaticClass());
    EXPECT_STREQ(crank->getTitle().data(), "VirtualCrank");
    EXPECT_TRUE(crank->isFocusable());
    EXPECT_FALSE(crank->getStyle()->getAllowMaximize());
    const SWindowStyle native = crank->makeNativeWindowStyle();
    EXPECT_FALSE(native.has_frame());
    EXPECT_FALSE(native.taskbar);
    EXPECT_TRUE(native.topmost);
    EXPECT_FALSE(native.resizable);
    EXPECT_FALSE(native.allow_minimize);
    EXPECT_FALSE(native.allow_maximize);

    const SVec2 mainAt = mainWindow->getPosition();
    const TestSupport::XWindowRect rect = geometry(xid);
    EXPECT_EQ(rect.width, 150);
    EXPECT_EQ(rect.height, 150);
    EXPECT_NEAR(rect.x, mainAt.x + 200.0f, 1.0f);
    EXPECT_NEAR(rect.y, mainAt.y + 200.0f, 1.0f);
    const std::string frame = s_server->run({"xprop", "-id", xid, "_NET_FRAME_EXTENTS"});
    EXPECT_EQ(frame.find("= 0, 0, 0, 0") != std::string::npos || frame.find("not found") != std::string::npos ||
                  frame.find("no such atom") != std::string::npos,
              true)
        << "no frame from the window manager: " << frame;
    // The window manager writes the states in its own time after the window is mapped: waited for.
    std::string state;
    EXPECT_TRUE(pumpUntil([&] {
        state = s_server->run({"xprop", "-id", xid, "_NET_WM_STATE"});
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos &&
               state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos;
    })) << state;

    const std::string path = (TestSupport::TestOutputDir() / "VirtualCrank_Window.png").string();
    s_server->run({"import", "-window", "root", "-crop",
                   "150x150+" + std::to_string(rect.x) + "+" + std::to_string(rect.y), "png32:" + path});
    Orv::SBitmap picture;
    ASSERT_TRUE(picture.loadFromFile(U8String(path.c_str()))) << path;
    // The hub's grey left of the arm, the knob's light face at the arm's end down-right, the white arm.
    const auto grey = [&](int x, int y) { return static_cast<int>(picture.data()[picture.getPixelID(x, y)]); };
    EXPECT_NEAR(grey(55, 75), 153, 4);
    const SVec2 knob = crank->getKnobCentre();
    EXPECT_NEAR(grey(static_cast<int>(knob.x), static_cast<int>(knob.y)), 204, 4);
    EXPECT_NEAR(grey(97, 97), 255, 4);

    SWidgetRef<UIVirtualCrankWindow> first = crank;
    const std::string firstXid = xid;
    crank = open();
    ASSERT_NE(crank, nullptr);
    EXPECT_NE(crank, first.get());
    EXPECT_EQ(UIVirtualCrankWindow::GetOpened(), crank);
    m_app->cleanDeprecatedWidgets();
    EXPECT_EQ(first.get(), nullptr) << "the first window went";
    EXPECT_TRUE(pumpUntil([&] { return !mapped(firstXid); }));
    EXPECT_NEAR(geometry(xid).x, mainAt.x + 200.0f, 1.0f);
}

TEST_F(VirtualCrankXServerTest, APressOnThePlateMovesTheWindow) {
    crank = open();
    ASSERT_NE(crank, nullptr);
    const TestSupport::XWindowRect before = geometry(xid);
    // Left of the hub: plate, not crank.
    pointAt(xid, 30, 75);
    ASSERT_TRUE(pumpUntil([&] { return crank->getAppWindow()->getHitArea() == SAppWindow::HitArea::Caption; }))
        << static_cast<int>(crank->getAppWindow()->getHitArea());
    EXPECT_FALSE(crank->isHovering());
    pressToDragWindow(xid);
    for (int step = 1; step <= 2; ++step) {
        s_server->xdotool({"mousemove_relative", "--", "40", "30"});
        EXPECT_TRUE(pumpUntil([&] { return std::abs(geometry(xid).x - (before.x + 40 * step)) <= 1; })) << step;
    }
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return geometry(xid).x > before.x + 40; })) << "the window did not move";
    EXPECT_GT(geometry(xid).y, before.y + 30);
    EXPECT_FALSE(crank->isDragging()) << "moving the window does not turn the crank";
    EXPECT_FALSE(program->player().isPlaying());

    // Over the knob the window takes the press itself, and the close button lets the pointer through.
    ASSERT_TRUE(pointerAt(static_cast<int>(OnCircle(45.0f).x), static_cast<int>(OnCircle(45.0f).y)));
    EXPECT_TRUE(pumpUntil([&] { return crank->getAppWindow()->getHitArea() == SAppWindow::HitArea::Client; }));
    EXPECT_TRUE(crank->isHovering());
    EXPECT_EQ(crank->getCloseButton()->getStyle()->getVisibility(), EVisibility::HitTestInvisible);
}

TEST_F(VirtualCrankXServerTest, AClockwiseCirclePlaysInCrankModeAndHoldingStillStopsIt) {
    crank = open();
    ASSERT_NE(crank, nullptr);
    Qvk::Player& player = program->player();
    grabAndTurn(1.5f, true);
    EXPECT_TRUE(crank->isPlayingByCrank());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(player.getCrankMode());
    EXPECT_GT(crank->getCrankSpeed(), 0.0f);
    const uint32_t reached = player.getTick();
    EXPECT_GT(reached, 0u) << "the play position advances with the crank";

    const std::string path = (TestSupport::TestOutputDir() / "VirtualCrank_Turned.png").string();
    const TestSupport::XWindowRect rect = geometry(xid);
    s_server->run({"import", "-window", "root", "-crop",
                   "150x150+" + std::to_string(rect.x) + "+" + std::to_string(rect.y), "png32:" + path});

    // Held still with the button down: the speed decays to 0 and playback stops.
    EXPECT_TRUE(playUntil([&] { return !player.isPlaying(); }, 20.0)) << "speed " << crank->getCrankSpeed();
    EXPECT_FALSE(player.getCrankMode());
    EXPECT_FALSE(crank->isPlayingByCrank());
    EXPECT_EQ(crank->getCrankSpeed(), 0.0f);
    EXPECT_GE(player.getTick(), reached) << "a crank stop keeps the place";
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return !crank->isDragging(); }));

    // Turned and let go: it coasts, then stops.
    grabAndTurn(1.0f, true);
    ASSERT_TRUE(player.isPlaying());
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return !crank->isDragging(); }));
    EXPECT_TRUE(playUntil([&] { return !player.isPlaying(); }, 20.0));
    EXPECT_FALSE(player.getCrankMode());
}

TEST_F(VirtualCrankXServerTest, ACounterClockwiseCircleNeverPlays) {
    crank = open();
    ASSERT_NE(crank, nullptr);
    const SVec2 start = crank->getArmDirection();
    grabAndTurn(1.5f, false);
    EXPECT_NE(crank->getArmDirection(), start) << "the arm follows the pointer";
    EXPECT_EQ(crank->getCrankSpeed(), 0.0f);
    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_FALSE(crank->isPlayingByCrank());
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return !m_app->isKeydown(SKey::MouseLeft); }));
}

TEST_F(VirtualCrankXServerTest, WithoutAProjectTheCrankTurnsAndNothingPlays) {
    program->editor->closePorject();
    crank = open();
    ASSERT_NE(crank, nullptr);
    const SVec2 start = crank->getArmDirection();
    grabAndTurn(1.0f, true);
    EXPECT_NE(crank->getArmDirection(), start);
    EXPECT_GT(crank->getCrankSpeed(), 0.0f) << "the drawn crank turns";
    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_FALSE(program->player().getCrankMode());
    EXPECT_FALSE(crank->isPlayingByCrank());
    s_server->xdotool({"mouseup", "1"});
    EXPECT_TRUE(pumpUntil([&] { return !m_app->isKeydown(SKey::MouseLeft); }));
}

TEST_F(VirtualCrankXServerTest, ClosingTheWindowMidTurnStopsThePlaybackItStarted) {
    crank = open();
    ASSERT_NE(crank, nullptr);
    grabAndTurn(1.0f, true);
    ASSERT_TRUE(program->player().isPlaying());
    ASSERT_TRUE(program->player().getCrankMode());
    crank->destroyAll(false);
    crank = nullptr;
    EXPECT_FALSE(program->player().isPlaying());
    EXPECT_FALSE(program->player().getCrankMode());
    // The release finds the window gone: a round trip on the application's connection shows it handled.
    s_server->xdotool({"mouseup", "1"});
    TestSupport::SyncApplicationConnection();
    for (int i = 0; i < 100 && m_app->pump(); ++i) {
    }
    pumpFrames(2);

    // Playback that the user started elsewhere is not the window's to stop.
    crank = open();
    ASSERT_NE(crank, nullptr);
    program->player().play();
    crank->destroyAll(false);
    crank = nullptr;
    EXPECT_TRUE(program->player().isPlaying());
    program->player().stop();
}

} // namespace
