// The first welcome panel in the running application, in-process on a private X server with a fresh data
// folder: the first start with real frames (the lines, the start button, the song, the close button in every
// stage, the leaving, the next start), and panels of the test's own driven by fake ticks (every stage's time,
// the volume's course, no package or no song).

#include "app/editor/UIMidiPanel.h"
#include "app/editor/UIProjectEditor.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/services/AppHost.h"
#include "app/services/ExamplesPackage.h"
#include "app/welcome/SFWBk.h"
#include "app/welcome/UIFirstWelcomePanel.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/player/Player.h"
#include "qvkeditor/project/Project.h"
#include "tests/app/ApplicationXServerFixture.h"
#include "tests/support/TestPng.h"
#include "tests/support/XWindowProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Qvk::UIFirstWelcomePanel;
using Stage = UIFirstWelcomePanel::Stage;

// The panel's script within reach of the test.
class TickedPanel : public UIFirstWelcomePanel {
public:
    void tick(float seconds) { onTick(seconds); }
};

UIFirstWelcomePanel* FindPanel(Orv::SWidget* widget) {
    if (auto* panel = dynamic_cast<UIFirstWelcomePanel*>(widget)) {
        return panel;
    }
    for (Orv::SWidget* child : widget->getChildren()) {
        if (UIFirstWelcomePanel* panel = FindPanel(child)) {
            return panel;
        }
    }
    return nullptr;
}

Orv::EVisibility VisibilityOf(Orv::SWidget* widget) {
    return widget->getStyle()->getVisibility();
}

class WelcomePanelXServerTest : public AppTest::ApplicationXServerFixture {
protected:
    WelcomePanelXServerTest() : ApplicationXServerFixture({"import"}) {}

    // Starts the application and waits for its main window on the screen; `welcome` false: as a start after
    // the welcome, so that the main window comes without its panel.
    void startToMainWindow(bool welcome) {
        start(welcome);
        ASSERT_TRUE(acknowledgeFirstUse());
        waitForMainWindow();
    }
    void waitForMainWindow() {
        ASSERT_TRUE(pumpUntil([&] {
            Qvk::UIMainWindow* window = m_app->getMainWindow();
            return window != nullptr && window->getAppWindow() != nullptr && mapped(xidOf(window->getAppWindow()));
        }));
        m_xid = xidOf(m_app->getMainWindow()->getAppWindow());
    }
    // Pumps the application, calling `watch` after every pump, until `done` holds.
    bool pumpWatching(const std::function<bool()>& done, const std::function<void()>& watch, double seconds = 60.0) {
        return TestSupport::WaitUntil(
            [&] {
                for (int i = 0; i < 20 && m_app->pump(); ++i) {
                    watch();
                }
                watch();
                return done();
            },
            seconds);
    }
    // A left click at the middle of `widget` of the main window.
    void click(Orv::SWidget* widget) {
        s_server->xdotool({"windowactivate", "--sync", m_xid});
        pumpUntil([&] { return TestSupport::HasKeyboardFocus(m_xid); }, 10.0);
        pointAt(widget, m_xid);
        s_server->xdotool({"click", "1"});
    }
    // The main window as PNG in the test-output folder.
    std::string screenshot(const std::string& name) const {
        const std::string path = (TestSupport::TestOutputDir() / (name + ".png")).string();
        s_server->run({"import", "-window", m_xid, "png32:" + path});
        return path;
    }
    // A panel of the test's own, in no window: only the fake ticks move it.
    TickedPanel* makePanel(const std::string& package = "") {
        UIFirstWelcomePanel::ConstructArgs args = UIFirstWelcomePanel::MakeConstructArgs();
        args.examplesPackage = Orv::U8String(package.c_str());
        auto* panel = new TickedPanel();
        panel->construct(&args);
        m_panel = panel;
        return panel;
    }
    Qvk::Player* player() const { return Qvk::AppHost::Get().getPlayer(); }
    Qvk::Project* project() const { return m_app->getEditor()->getProject(); }

    std::string m_xid;
    Orv::SWidgetRef<UIFirstWelcomePanel> m_panel;
};

struct Pixel {
    uint8_t r, g, b;
    bool near(const Pixel& other, int tolerance) const {
        return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
               std::abs(b - other.b) <= tolerance;
    }
};

std::vector<Pixel> Pixels(const std::string& png, unsigned& width, unsigned& height) {
    Orv::SBitmap bitmap;
    std::vector<Pixel> pixels;
    if (!bitmap.loadFromFile(Orv::U8String(png.c_str()))) {
        return pixels;
    }
    width = bitmap.getWidth();
    height = bitmap.getHeight();
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* p = bitmap.data() + bitmap.getPixelID(x, y);
            pixels.push_back({p[0], p[1], p[2]});
        }
    }
    return pixels;
}

const Pixel PanelColour{0x14, 0x18, 0x22};

TEST_F(WelcomePanelXServerTest, TheFirstStartWelcomesOverTheMainWindowAndLeadsIntoTheSong) {
    ASSERT_NO_FATAL_FAILURE(startToMainWindow(true));
    // Unpaced frames: their time is the time that passed, however long a frame takes under the sanitizers
    // (paced frames that fall far behind restart their schedule and count no time).
    m_app->setMaximumFrameRate(0);
    Qvk::UIMainWindow* window = m_app->getMainWindow();
    UIFirstWelcomePanel* panel = FindPanel(window);
    ASSERT_NE(panel, nullptr);
    m_panel = panel;
    // The last child of the window's root box, over all of it.
    ASSERT_NE(panel->getParent(), nullptr);
    EXPECT_EQ(panel->getParent()->getChildren()[panel->getParent()->getChildren().size() - 1], panel);
    EXPECT_EQ(panel->getRootWindow(), window);

    EXPECT_EQ(panel->getGeometry().getSize(), panel->getParent()->getGeometry().getSize());

    // The lines in order, the first about 3 s after the first tick, while nothing else goes on: the script
    // moves by whole frames, so the times hold within the longest frame of that stretch.
    std::vector<std::string> lines;
    std::vector<float> shownAt;
    bool buttonHiddenUntil11 = true;
    float previousTime = panel->getTotalTime();
    float longestFrame = 0.0f;
    ASSERT_TRUE(pumpWatching([&] { return panel->getStage() == Stage::ButtonShown; },
                             [&] {
                                 longestFrame = std::max(longestFrame, panel->getTotalTime() - previousTime);
                                 previousTime = panel->getTotalTime();
                                 const std::string text = panel->getMessageLabel()->getText().data();
                                 if (!text.empty() && (lines.empty() || lines.back() != text)) {
                                     lines.push_back(text);
                                     shownAt.push_back(panel->getTotalTime());
                                 }
                                 if (panel->getStage() < 12 &&
                                     VisibilityOf(panel->getStartButton()) != Orv::EVisibility::Hidden) {
                                     buttonHiddenUntil11 = false;
                                 }
                             },
                             180.0))
        << "stage " << int(panel->getStage()) << " after " << panel->getTotalTime() << " s";
    std::printf("longest frame while the lines showed: %.3f s\n", longestFrame);
    const float longestLineFrame = longestFrame;
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i], UIFirstWelcomePanel::Lines[i]);
    }
    EXPECT_NEAR(shownAt[0], 3.0f, longestFrame + 0.05f);
    for (size_t i = 1; i < shownAt.size(); ++i) {
        // 2.8 s up, 1 s between lines, each "more than" a frame late at most.
        EXPECT_NEAR(shownAt[i] - shownAt[i - 1], 3.8f, 2.0f * longestFrame + 0.05f) << i;
    }
    EXPECT_TRUE(buttonHiddenUntil11);
    EXPECT_EQ(VisibilityOf(panel->getStartButton()), Orv::EVisibility::Visible);
    EXPECT_STREQ(panel->getStartButton()->getCurrentState().data(), "normal");

    // The song was opened with the first line and plays, softly.
    EXPECT_EQ(m_app->getCurrentProjectPath(), Orv::U8String("examples:/welcome-demo.qvp"));
    ASSERT_NE(project(), nullptr);
    EXPECT_TRUE(project()->isExampleProject());
    EXPECT_TRUE(panel->isMusicStarted());
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_FLOAT_EQ(player()->getVolume(), 0.4f);
    EXPECT_NE(window->getProjectEditor(), nullptr);

    // The panel's sky over grass and lights, and the start button.
    EXPECT_TRUE(pumpUntil([&] { return !panel->getStartButton()->isTransitioning(); })) << "the button fades in";
    tickFrames(2);
    const std::string field = screenshot("WelcomePanelXServerTest_Field");
    unsigned width = 0;
    unsigned height = 0;
    std::vector<Pixel> pixels = Pixels(field, width, height);
    ASSERT_FALSE(pixels.empty());
    int sky = 0;
    int skyPixels = 0;
    int grass = 0;
    int glow = 0;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const Pixel& p = pixels[y * width + x];
            if (y > 60 && y < height / 4) {
                ++skyPixels;
                sky += p.near(PanelColour, 3) ? 1 : 0;
            }
            grass += y > height / 2 && p.g > p.r + 40 ? 1 : 0;
            glow += p.b > 150 && p.b > p.r + 60 ? 1 : 0;
        }
    }
    EXPECT_GT(sky, skyPixels * 9 / 10) << field;
    EXPECT_GT(grass, 1000) << field;
    EXPECT_GT(glow, 20) << field;

    // The close button asks, whatever the stage; staying changes nothing.
    // The pointer goes there and clicks at once; the panel must still be there when the question is made.
    bool panelAtQuestion = false;
    const auto closeAndStay = [&](const char* when) {
        Orv::SWidget* close = panel->getCloseButton();
        const Orv::SVec2 at = close->getGeometry().getAbsolutePosition() + close->getGeometry().getSize() * 0.5f;
        s_server->xdotool({"mousemove", "--window", m_xid, std::to_string(static_cast<int>(at.x)),
                           std::to_string(static_cast<int>(at.y))});
        s_server->xdotool({"click", "1"});
        panelAtQuestion = false;
        ASSERT_TRUE(pumpWatching([&] { return message() != nullptr; },
                                 [&] {
                                     if (message() != nullptr && !panelAtQuestion) {
                                         panelAtQuestion = m_panel.get() != nullptr;
                                     }
                                 }))
            << "no exit question " << when;
        const std::string question = waitForMessage("提示");
        ASSERT_FALSE(question.empty()) << "no exit question " << when;
        EXPECT_STREQ(message()->getText().data(), "确定退出？");
        key(question, "Return"); // the default button: stay
        ASSERT_TRUE(pumpUntil([&] { return message() == nullptr; })) << when;
        EXPECT_FALSE(m_app->shouldQuit()) << when;
    };
    ASSERT_NO_FATAL_FAILURE(closeAndStay("with the start button up"));
    EXPECT_TRUE(panelAtQuestion);
    EXPECT_EQ(panel->getStage(), Stage::ButtonShown);

    // "开启": the viewer speeds up at once, the scene blurs into white and the panel fades out.
    click(panel->getStartButton());
    float clickedAt = 0.0f;
    ASSERT_TRUE(pumpWatching([&] { return panel->getStage() >= Stage::Clicked; },
                             [&] {
                                 if (clickedAt == 0.0f && panel->getStage() >= Stage::Clicked) {
                                     clickedAt = panel->getTotalTime();
                                 }
                             }));
    EXPECT_FLOAT_EQ(panel->getBackground()->getForwardSpeed(), 300.0f);
    ASSERT_TRUE(pumpUntil([&] { return panel->getStage() >= Stage::Blurring; }));
    screenshot("WelcomePanelXServerTest_Blurring");
    ASSERT_NO_FATAL_FAILURE(closeAndStay("while the scene blurs"));
    ASSERT_TRUE(panelAtQuestion) << "the question came while the panel was there";
    // Gone at the first frame past 8 s: the last frame that saw it lies within a frame or two of 8 s (the frames
    // around the question are not watched: the lines' longest frame stands for them). Where the question took
    // the rest of the 8 s, the exact time is left to the fake ticks below.
    if (m_panel.get() != nullptr) {
        float lastSeen = panel->getTotalTime();
        previousTime = lastSeen;
        longestFrame = 0.0f;
        ASSERT_TRUE(pumpWatching([&] { return m_panel.get() == nullptr; },
                                 [&] {
                                     if (m_panel.get() != nullptr && !panel->isDestroyed()) {
                                         longestFrame = std::max(longestFrame, panel->getTotalTime() - previousTime);
                                         previousTime = lastSeen = panel->getTotalTime();
                                     }
                                 }));
        EXPECT_NEAR(lastSeen - clickedAt, 8.0f, 2.0f * std::max(longestFrame, longestLineFrame) + 0.05f);
    }
    EXPECT_EQ(FindPanel(window), nullptr);
    // Neither the panel nor its white is left once the next frames have landed.
    std::string picture;
    int panelLike = 0;
    EXPECT_TRUE(pumpUntil([&] {
        picture = screenshot("WelcomePanelXServerTest_Bare");
        pixels = Pixels(picture, width, height);
        panelLike = 0;
        for (const Pixel& p : pixels) {
            panelLike += p.near(PanelColour, 3) || p.near(Pixel{255, 255, 255}, 3) ? 1 : 0;
        }
        return !pixels.empty() && panelLike < static_cast<int>(pixels.size()) / 10;
    })) << panelLike
        << " of " << pixels.size() << " pixels in " << picture;
    EXPECT_EQ(m_app->getCurrentProjectPath(), Orv::U8String("examples:/welcome-demo.qvp"));
    EXPECT_TRUE(player()->isPlaying()) << "the song plays on";
    // Raised towards full volume again (a long frame during the fall may leave it short of 1: it keeps what it
    // had when the panel went; the fake ticks below follow the exact course).
    EXPECT_GT(player()->getVolume(), 0.5f);

    // The next start shows no panel.
    m_app.reset();
    start();
    EXPECT_FALSE(m_app->getUsageInfo().isFirstWelcome());
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow());
    tickFrames(3);
    EXPECT_EQ(FindPanel(m_app->getMainWindow()), nullptr);
}

// Fake ticks of 1/16 s (exact in binary, so the stage times fall on known ticks).
TEST_F(WelcomePanelXServerTest, EveryStageSwitchesAtItsTimeAndTheVolumeFollows) {
    ASSERT_NO_FATAL_FAILURE(startToMainWindow(false));
    ASSERT_EQ(FindPanel(m_app->getMainWindow()), nullptr);
    const float startVolume = player()->getVolume();
    TickedPanel* panel = makePanel();
    constexpr float Tick = 1.0f / 16.0f;

    struct Switch {
        int tick; // the tick at which the stage is entered
        int stage;
    };
    // Quiet until tick 32 (2 s); the first line after 1 s more; a line stays 2.8 s, the gap is 1 s; the
    // button comes 2.8 s after the last line. Every "more than" lands on the tick after the exact time.
    const Switch switches[] = {{49, 1},  {94, 2},  {111, 3}, {156, 4},  {173, 5},  {218, 6},
                               {235, 7}, {280, 8}, {297, 9}, {342, 10}, {359, 11}, {404, 12}};
    constexpr int ClickTick = 420;
    int expectedStage = 0;
    size_t next = 0;
    for (int tick = 1; tick <= ClickTick; ++tick) {
        panel->tick(Tick);
        if (next < std::size(switches) && switches[next].tick == tick) {
            expectedStage = switches[next++].stage;
        }
        ASSERT_EQ(panel->getStage(), expectedStage) << "tick " << tick;
        const float volume = player()->getVolume();
        if (tick < 49) {
            ASSERT_FLOAT_EQ(volume, startVolume) << "nothing happens before the song, tick " << tick;
            ASSERT_TRUE(panel->getMessageLabel()->getText().empty());
        } else {
            // From 0 at 0.2 per second, up to 0.4.
            ASSERT_NEAR(volume, std::min((tick - 49) * Tick / 5.0f, 0.4f), 1e-5f) << "tick " << tick;
        }
        const bool buttonUp = tick >= 404;
        ASSERT_EQ(VisibilityOf(panel->getStartButton()),
                  buttonUp ? Orv::EVisibility::Visible : Orv::EVisibility::Hidden)
            << "tick " << tick;
        if (expectedStage % 2 == 1 && expectedStage <= 11) {
            ASSERT_STREQ(panel->getMessageLabel()->getText().data(), UIFirstWelcomePanel::Lines[expectedStage / 2]);
            ASSERT_STREQ(panel->getMessageLabel()->getCurrentState().data(), "visible");
        }
    }
    EXPECT_TRUE(panel->isMusicStarted());
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_EQ(m_app->getCurrentProjectPath(), Orv::U8String("examples:/welcome-demo.qvp"));
    Qvk::UIProjectEditor* projectEditor = m_app->getMainWindow()->getProjectEditor();
    ASSERT_NE(projectEditor, nullptr);
    ASSERT_NE(projectEditor->getMidiPanel(), nullptr);
    EXPECT_TRUE(projectEditor->getMidiPanel()->autoFollow) << "the view follows the song";

    panel->onStartButtonClick();
    EXPECT_EQ(panel->getStage(), Stage::Clicked);
    EXPECT_FLOAT_EQ(panel->getBackground()->getForwardSpeed(), 300.0f) << "at once";
    EXPECT_FALSE(panel->isMusicStarted());
    EXPECT_EQ(panel->getVolumeMode(), 1);

    // Down at 0.5 per second until below 0.2 (7 ticks), 2 s held (33 ticks), then up at 1/6 per second to 1.
    float expectedVolume = 0.4f;
    int raising = 0;
    for (int tick = ClickTick + 1; tick <= 560 && m_panel.get() != nullptr && !panel->isDestroyed(); ++tick) {
        panel->tick(Tick);
        const int after = tick - ClickTick;
        if (after <= 7) {
            expectedVolume = 0.4f - after * Tick * 0.5f;
        } else if (after > 7 + 33) {
            ++raising;
            expectedVolume = std::min(0.4f - 7 * Tick * 0.5f + raising * Tick / 6.0f, 1.0f);
        }
        ASSERT_NEAR(player()->getVolume(), expectedVolume, 1e-4f) << "tick " << tick;
        ASSERT_EQ(panel->getVolumeMode(), after < 7 ? 1 : 2) << "tick " << tick;
        if (after == 1) {
            EXPECT_EQ(panel->getStage(), Stage::Blurring);
            EXPECT_STREQ(panel->getBlurOverlay()->getCurrentState().data(), "visible");
        }
        if (after == 66) { // more than 4 s after the blur began
            EXPECT_EQ(panel->getStage(), Stage::FadingOut);
            EXPECT_EQ(VisibilityOf(panel->getBlurOverlay()), Orv::EVisibility::Collapsed);
            EXPECT_EQ(VisibilityOf(panel->getWhiteCover()), Orv::EVisibility::Visible);
            EXPECT_EQ(VisibilityOf(panel->getContentBox()), Orv::EVisibility::Hidden);
            EXPECT_STREQ(panel->getCurrentState().data(), "hidden");
        }
        if (after == 129) {
            EXPECT_EQ(panel->getStage(), Stage::FadingOut) << "8 s after the blur began, not yet";
        }
        if (after == 130) {
            EXPECT_EQ(panel->getStage(), Stage::Gone);
            EXPECT_TRUE(panel->isDestroyed()) << "gone 8 s (130 ticks) after the click";
        }
    }
    EXPECT_FLOAT_EQ(player()->getVolume(), 1.0f);
    EXPECT_TRUE(player()->isPlaying()) << "the song plays on";
    tickFrames(2); // the application deletes the destroyed panel at the end of a frame
    EXPECT_EQ(m_panel.get(), nullptr);
}

TEST_F(WelcomePanelXServerTest, WithoutTheSongTheLinesAndTheButtonStillShowAndNothingPlays) {
    ASSERT_NO_FATAL_FAILURE(startToMainWindow(false));
    TestSupport::TempDir folder;
    const std::string withoutSong = folder.file("other.pkg");
    {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(Qvk::ExamplesPackage::Write({{"twinkle-star", "小星星", {1, 2, 3}}}, bytes, &error)) << error;
        std::ofstream(withoutSong, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    struct Case {
        const char* what;
        std::string package;
    };
    const Case cases[] = {{"no package", folder.file("missing.pkg")}, {"no song in the package", withoutSong}};
    const Qvk::Project* before = project();
    for (const Case& c : cases) {
        player()->setVolume(0.8f);
        TickedPanel* panel = makePanel(c.package);
        std::vector<std::string> lines;
        for (int tick = 1; tick <= 404; ++tick) {
            panel->tick(1.0f / 16.0f);
            const std::string text = panel->getMessageLabel()->getText().data();
            if (!text.empty() && (lines.empty() || lines.back() != text)) {
                lines.push_back(text);
            }
        }
        EXPECT_EQ(panel->getStage(), Stage::ButtonShown) << c.what;
        EXPECT_EQ(lines.size(), 6u) << c.what;
        EXPECT_EQ(VisibilityOf(panel->getStartButton()), Orv::EVisibility::Visible) << c.what;
        EXPECT_FALSE(panel->isMusicStarted()) << c.what;
        EXPECT_EQ(project(), before) << c.what;
        EXPECT_TRUE(m_app->getCurrentProjectPath().empty()) << c.what;
        EXPECT_FALSE(player()->isPlaying()) << c.what;
        EXPECT_FLOAT_EQ(player()->getVolume(), 0.8f) << c.what;
        EXPECT_EQ(message(), nullptr) << c.what << ": nothing to tell the user";
        // After the click the volume steps act on the player's volume as it stands.
        panel->onStartButtonClick();
        panel->tick(1.0f / 16.0f);
        EXPECT_FLOAT_EQ(player()->getVolume(), 0.8f - 0.5f / 16.0f) << c.what;
        panel->destroyAll(false);
        tickFrames(2);
        EXPECT_EQ(m_panel.get(), nullptr) << c.what;
    }
}

} // namespace
