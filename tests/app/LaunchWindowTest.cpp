#include "app/launch/UILaunchWindow.h"

#include "app/ui/UIQvLogo.h"

#include "orvcore/image/SBitmap.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkver/ApplicationVersion.h"
#include "tests/app/ProgramFolder.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Lets the test drive the phases with chosen frame times.
class TickedLaunchWindow : public Qvk::UILaunchWindow {
public:
    void tick(float seconds) { Qvk::UILaunchWindow::onTick(seconds); }
    bool held = false; // the application's frames leave the phases alone

protected:
    void onTick(float seconds) override {
        if (!held) {
            Qvk::UILaunchWindow::onTick(seconds);
        }
    }
};

// Notes when it was destroyed.
class TimedLaunchWindow : public Qvk::UILaunchWindow {
public:
    using Clock = std::chrono::steady_clock;
    explicit TimedLaunchWindow(Clock::time_point& gone) : m_gone(gone) {}

protected:
    void onTick(float seconds) override {
        Qvk::UILaunchWindow::onTick(seconds);
        if (getPhase() == 4 && m_gone == Clock::time_point{}) {
            m_gone = Clock::now();
        }
    }

private:
    Clock::time_point& m_gone;
};

class LaunchWindowTest : public GuiXServerFixture {
protected:
    LaunchWindowTest() : GuiXServerFixture(GuiStart::Initialised, {"import"}) {}

    void SetUp() override {
        GuiXServerFixture::SetUp();
        if (!started()) {
            return;
        }
        Qvk::UILaunchWindow::ConstructArgs args = Qvk::UILaunchWindow::MakeConstructArgs();
        args.size = Orv::SVec2(565.0f, 240.0f);
        args.position = Orv::SVec2(100.0f, 80.0f);
        args.doneDelegate = [this]() { ++m_done; };
        m_window = new TickedLaunchWindow();
        m_window->construct(&args);
        m_ref = m_window;
    }
    void TearDown() override {
        if (m_ref.get() != nullptr && !m_window->isDestroyed()) {
            m_window->destroyAll(false);
        }
        GuiXServerFixture::TearDown();
    }

    TickedLaunchWindow* m_window = nullptr;
    Orv::SWidgetRef<Orv::SAbstractWindow> m_ref;
    int m_done = 0;
    AppTest::ScopedProgramFolder m_folder; // the logo's pictures are read from "resources/"
};

TEST_F(LaunchWindowTest, IsATopmostBorderlessClickThroughSplash) {
    EXPECT_STREQ(m_window->getTitle().data(), "Launch");
    EXPECT_TRUE(m_window->getStyle()->getTopmost());
    EXPECT_TRUE(m_window->isStateExist(Orv::U8String("non-init")));
    EXPECT_TRUE(m_window->isStateExist(Orv::U8String("hidden")));
    const Orv::SWindowStyle native = m_window->makeNativeWindowStyle();
    EXPECT_FALSE(native.native_frame);
    EXPECT_FALSE(native.taskbar);
    EXPECT_TRUE(native.topmost);
    EXPECT_TRUE(native.mouse_transparent);
    EXPECT_FALSE(native.resizable);
    EXPECT_FALSE(native.shadow);
    EXPECT_STREQ(m_window->getClass()->getName(), "UILaunchWindow");

    Qvk::UIQvLogo* logo = m_window->getLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->isStateExist(Orv::U8String("non-init")));
    EXPECT_FLOAT_EQ(logo->getStyle()->getWidth(), 150.0f);
    EXPECT_FLOAT_EQ(logo->getStyle()->getPerspective(), 1200.0f);
}

TEST_F(LaunchWindowTest, HandsOverAfterOneAndAHalfSecondsThenFadesAndGoes) {
    m_window->tick(1.0f);
    m_window->tick(0.5f);
    EXPECT_EQ(m_done, 0) << "exactly 1.5 s is not past the showing time";
    m_window->tick(0.01f);
    EXPECT_EQ(m_done, 1);
    EXPECT_EQ(m_window->getPhase(), 2);

    // The next frame's seconds are the delegate's own run (3 s of launch check, say): they do not count, so
    // the fade still starts 0.1 s after the delegate returned.
    m_window->tick(3.0f);
    EXPECT_EQ(m_window->getPhase(), 2);
    m_window->tick(0.1f);
    EXPECT_EQ(m_window->getPhase(), 2);
    m_window->tick(0.01f);
    EXPECT_EQ(m_window->getPhase(), 3);
    EXPECT_STREQ(m_window->getCurrentState().data(), "hidden");

    // And it fades for 0.5 s before it goes.
    m_window->tick(0.5f);
    EXPECT_FALSE(m_window->isDestroyed());
    m_window->tick(0.01f);
    EXPECT_EQ(m_window->getPhase(), 4);
    EXPECT_TRUE(m_window->isDestroyed());
    m_window->tick(5.0f);
    EXPECT_EQ(m_done, 1) << "the hand-over runs once";
    m_app->cleanDeprecatedWidgets();
    EXPECT_EQ(m_ref.get(), nullptr);
}

TEST_F(LaunchWindowTest, ASlowFirstFrameHandsOverAtOnce) {
    m_window->tick(2.0f);
    EXPECT_EQ(m_done, 1);
    EXPECT_EQ(m_window->getPhase(), 2);
}

TEST_F(LaunchWindowTest, ShowsItsPanelOnTopWithoutATaskbarEntry) {
    m_window->show(Orv::EWindowShowMode::Normal);
    const std::string id = xidOf(m_window->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] { return mapped(id); }));
    // The window manager writes the states in its own time after the window is mapped: waited for.
    std::string state;
    EXPECT_TRUE(pumpUntil([&] {
        state = s_server->run({"xprop", "-id", id, "_NET_WM_STATE"});
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos &&
               state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos;
    })) << state;
    const TestSupport::XWindowRect rect = geometry(id);
    EXPECT_EQ(rect.width, 565);
    EXPECT_EQ(rect.height, 240);
    // Not resizable: the size hints hold it at its size.
    const std::string hints = s_server->run({"xprop", "-id", id, "WM_NORMAL_HINTS"});
    EXPECT_NE(hints.find("program specified minimum size: 565 by 240"), std::string::npos) << hints;
    EXPECT_NE(hints.find("program specified maximum size: 565 by 240"), std::string::npos) << hints;

    // Faded and flipped in once the entry transitions end; then a frame to put it on the screen.
    EXPECT_TRUE(pumpUntil([&] { return m_window->getStyle()->getOpacity() == 1.0f; })) << "never faded in";
    Orv::SWidget_Style* logo = m_window->getLogo()->getStyle();
    EXPECT_TRUE(pumpUntil([&] { return logo->getOpacity() == 1.0f && logo->getMargin().top == 40.0f; }))
        << "the logo never came down";
    pumpFrames(2);
    ASSERT_LT(m_window->getPhase(), 3) << "the fade-out started before the picture";
    const std::string path = (TestSupport::TestOutputDir() / "LaunchWindowTest_Panel.png").string();
    s_server->run({"import", "-window", "root", "-crop", "565x240+100+80", "png32:" + path});
    Orv::SBitmap picture;
    ASSERT_TRUE(picture.loadFromFile(Orv::U8String(path.c_str()))) << path;
    // Inside the panel (margins 20, 70, 20, 20), away from its labels: the panel's "#1d242d".
    const unsigned char* panel = picture.data() + picture.getPixelID(280, 100);
    EXPECT_NEAR(panel[0], 0x1d, 3);
    EXPECT_NEAR(panel[1], 0x24, 3);
    EXPECT_NEAR(panel[2], 0x2d, 3);
    // The logo's cyan ring, left on the panel.
    int cyan = 0;
    for (unsigned y = 70; y < 220; ++y) {
        for (unsigned x = 20; x < 200; ++x) {
            const unsigned char* p = picture.data() + picture.getPixelID(x, y);
            cyan += p[0] < 60 && p[1] > 160 && p[2] > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(cyan, 200);

    // The credit line at the left and the version at the bottom right of the panel, both light on it.
    const Qvk::Version version = Qvk::ApplicationVersion::GetVersion();
    const std::string versionText =
        std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
    Orv::SLabel* versionLabel = m_window->getVersionLabel();
    Orv::SLabel* creditLabel = m_window->getCreditLabel();
    ASSERT_NE(versionLabel, nullptr);
    ASSERT_NE(creditLabel, nullptr);
    EXPECT_EQ(versionLabel->getText(), Orv::U8String(versionText.c_str()));
    EXPECT_EQ(creditLabel->getText(), Orv::U8String("Made by the Quavertonwick team"));
    const Orv::SRectF versionRect = versionLabel->getGeometry().getRect();
    const Orv::SRectF creditRect = creditLabel->getGeometry().getRect();
    // Panel 20 from the window's right and bottom; the text box 12 above the panel's bottom; the labels'
    // own margins 30 and 24.
    EXPECT_NEAR(versionRect.right, 565.0f - 20.0f - 30.0f, 1.0f);
    EXPECT_NEAR(versionRect.bottom, 240.0f - 20.0f - 12.0f - 24.0f, 1.0f);
    EXPECT_NEAR(creditRect.bottom, versionRect.bottom, 1.0f);
    EXPECT_LT(creditRect.right, versionRect.left);
    const auto lightPixels = [&](const Orv::SRectF& area) {
        int light = 0;
        for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
            for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
                const unsigned char* p = picture.data() + picture.getPixelID(x, y);
                light += p[0] > 150 && p[1] > 150 && p[2] > 150 ? 1 : 0;
            }
        }
        return light;
    };
    EXPECT_GT(lightPixels(versionRect), 15) << "no version text drawn";
    EXPECT_GT(lightPixels(creditRect), 60) << "no credit line drawn";
}

// Clicks on the splash fall through to the window below it: the click-through style empties the window's
// input region, which works without a compositor.
TEST_F(LaunchWindowTest, ClicksReachTheWindowBelow) {
    int clicks = 0;
    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    Orv::ControlParts::StyleOf<Orv::SButtonBox_Style>(buttonArgs).Fill(true, false);
    buttonArgs.MouseClick([&clicks](const Orv::SPointerEvent&) { ++clicks; });
    Orv::SAbstractWindow::ConstructArgs belowArgs = Orv::SAbstractWindow::MakeConstructArgs();
    belowArgs.title = Orv::U8String("Below the splash");
    belowArgs.position = Orv::SVec2(100.0f, 80.0f);
    belowArgs.size = Orv::SVec2(565.0f, 240.0f);
    belowArgs[Orv::ControlParts::Make<Orv::SButtonBox>(buttonArgs)];
    Orv::SAbstractWindow* below = make<Orv::SAbstractWindow>(belowArgs);
    const std::string belowId = showMapped(below);

    // Without the splash, the click lands.
    clickAt(belowId, 282, 150);
    ASSERT_TRUE(pumpUntil([&] { return clicks == 1; })) << "the window below takes no clicks";

    m_window->held = true;
    m_window->show(Orv::EWindowShowMode::NoActivate);
    const std::string splashId = xidOf(m_window->getAppWindow());
    ASSERT_TRUE(pumpUntil([&] {
        const TestSupport::XWindowRect rect = geometry(splashId);
        return mapped(splashId) && rect.width == static_cast<int>(m_window->getGeometry().getSize().x) &&
               rect.height == static_cast<int>(m_window->getGeometry().getSize().y);
    }));
    pumpFrames(2);
    // The middle of the splash's panel, where it covers the window below.
    s_server->xdotool({"mousemove", "--window", belowId, "10", "10"});
    clickAt(belowId, 282, 150);
    EXPECT_TRUE(pumpUntil([&] { return clicks == 2; })) << "the click stayed on the splash";
    EXPECT_TRUE(mapped(splashId)) << "the splash is still there, over the window";
}

// On the application's own frame clock: the hand-over 1.5 s after the window came up (its first frame counts
// from the frame before), the window gone 0.6 s after the hand-over returned.
TEST_F(LaunchWindowTest, RunsOnTheFrameClock) {
    pumpFrames(4); // frames running, so the splash's first frame measures a frame, not the test's set-up
    using Clock = std::chrono::steady_clock;
    Clock::time_point handedOver{};
    Clock::time_point gone{};
    auto* window = new TimedLaunchWindow(gone);
    Qvk::UILaunchWindow::ConstructArgs args = Qvk::UILaunchWindow::MakeConstructArgs();
    args.size = Orv::SVec2(565.0f, 240.0f);
    args.position = Orv::SVec2(100.0f, 80.0f);
    args.doneDelegate = [&handedOver]() { handedOver = Clock::now(); };
    window->construct(&args);
    const Orv::SWidgetRef<Orv::SAbstractWindow> ref(window);
    const Clock::time_point shown = Clock::now();
    window->show(Orv::EWindowShowMode::NoActivate);
    ASSERT_TRUE(pumpUntil([&] { return ref.get() == nullptr || window->isDestroyed(); }, 20.0));
    ASSERT_NE(handedOver, Clock::time_point{});
    ASSERT_NE(gone, Clock::time_point{});
    const double showing = std::chrono::duration<double>(handedOver - shown).count();
    const double leaving = std::chrono::duration<double>(gone - handedOver).count();
    // Never early. How late depends on the machine's load: the frame clock drops the time of a frame that
    // stalls past half a second, so no upper bound is checked.
    EXPECT_GE(showing, 1.45);
    EXPECT_GE(leaving, 0.6);
}

} // namespace
