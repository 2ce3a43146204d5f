#include "app/launch/UILaunchWindow.h"

#include "app/ui/UIQvLogo.h"

#include "orvcore/image/SBitmap.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/app/ProgramFolder.h"
#include "tests/orvgui/GuiXServerFixture.h"
#include "tests/support/TestPng.h"

#include <gtest/gtest.h>

namespace {

// Lets the test drive the phases with chosen frame times.
class TickedLaunchWindow : public Qvk::UILaunchWindow {
public:
    void tick(float seconds) { onTick(seconds); }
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

    // The fade starts 0.1 s after the hand-over returned, however long that took.
    m_window->tick(0.1f);
    EXPECT_EQ(m_window->getPhase(), 2);
    m_window->tick(0.01f);
    EXPECT_EQ(m_window->getPhase(), 3);
    EXPECT_STREQ(m_window->getCurrentState().data(), "hidden");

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
    const std::string state = s_server->run({"xprop", "-id", id, "_NET_WM_STATE"});
    EXPECT_NE(state.find("_NET_WM_STATE_ABOVE"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
    const TestSupport::XWindowRect rect = geometry(id);
    EXPECT_EQ(rect.width, 565);
    EXPECT_EQ(rect.height, 240);

    // Faded and flipped in once the entry transitions end; then a frame to put it on the screen.
    EXPECT_TRUE(pumpUntil([&] { return m_window->getStyle()->getOpacity() == 1.0f; })) << "never faded in";
    Orv::SWidget_Style* logo = m_window->getLogo()->getStyle();
    EXPECT_TRUE(pumpUntil([&] { return logo->getOpacity() == 1.0f && logo->getMargin().top == 40.0f; }))
        << "the logo never came down";
    pumpFor(0.1);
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
}

} // namespace
