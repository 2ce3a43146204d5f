// The logo and the dividing line in real windows on a private X server: the logo leans away from the
// pointer (y rotation 15 degrees with the pointer far to the right, spin 40 with it straight above) and
// repaints while it moves, nothing once settled; the dividing line takes one device pixel at display scale 1.0
// and 1.25, two on a server of 144 DPI (scale 1.5), and one there with single pixel set.

#include "app/ui/UIDividingLine.h"
#include "app/ui/UIQvLogo.h"

#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/app/ProgramFolder.h"
#include "tests/orvgui/GuiXServerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;

namespace {

class CountingLogo : public Qvk::UIQvLogo {
public:
    int paints = 0;

protected:
    void onPaint(SGraphics* graphics) override {
        ++paints;
        Qvk::UIQvLogo::onPaint(graphics);
    }
};

class LogoAndLineXServerTest : public GuiXServerFixture {
protected:
    LogoAndLineXServerTest() : GuiXServerFixture(GuiStart::Initialised) {}

    void TearDown() override {
        closeOwn();
        GuiXServerFixture::TearDown();
        m_hidpi.reset(); // after the application that used it
    }

    // A window of class W constructed with `args`, taken down by closeOwn (and after the test).
    template <typename W, typename A> W* open(A& args) {
        auto* window = new W();
        window->construct(&args);
        m_own.emplace_back(window);
        return window;
    }
    void closeOwn() {
        for (SWidgetRef<SAbstractWindow>& ref : m_own) {
            if (SAbstractWindow* window = ref.get(); window != nullptr && !window->isDestroyed()) {
                window->close();
                window->destroyAll(false);
            }
        }
        m_own.clear();
        if (m_app != nullptr) {
            m_app->cleanDeprecatedWidgets();
        }
    }

    // Moves from the shared server to a private one at `dpi`: the application starts again there.
    bool moveToServerAt(int dpi) {
        closeOwn();
        stopApplication();
        m_hidpi = std::make_unique<TestSupport::XServer>(dpi);
        if (!m_hidpi->problem().empty()) {
            TestSupport::SkipOrFail("no private X server at " + std::to_string(dpi) + " DPI: " + m_hidpi->problem());
            return false;
        }
        useDisplay(*m_hidpi);
        m_app = makeApplication();
        m_app->init(SRenderer::OpenGL, nullptr);
        TestSupport::PinLoadedLibraries();
        return true;
    }

    // The server the application runs on.
    TestSupport::XServer& server() { return m_hidpi != nullptr ? *m_hidpi : *s_server; }

    std::unique_ptr<TestSupport::XServer> m_hidpi;
    std::vector<SWidgetRef<SAbstractWindow>> m_own;

private:
    // The pictures are read from "resources/" beside the program, as the program reads them.
    AppTest::ScopedProgramFolder m_folder;
};

TEST_F(LogoAndLineXServerTest, TheLogoLeansAwayFromThePointerAndRestsOnceSettled) {
    SWindow::ConstructArgs args = SWindow::MakeConstructArgs();
    args.title = U8String("Quavertonwick logo");
    args.position = SVec2(200.0f, 200.0f);
    args.size = SVec2(400.0f, 300.0f);
    SWindow* window = open<SWindow>(args);
    Qvk::UIQvLogo::ConstructArgs logoArgs = Qvk::UIQvLogo::MakeConstructArgs();
    auto* logo = new CountingLogo();
    logo->construct(&logoArgs);
    window->addWidget(logo);
    showMapped(window);
    ASSERT_TRUE(pumpUntil([&] { return logo->paints > 0; }));

    const SVec2 centre =
        window->getPosition() + logo->getGeometry().getAbsolutePosition() + logo->getGeometry().getSize() / 2.0f;
    SGuiContext* context = window->getContext();
    const auto pointTo = [&](float x, float y) {
        ASSERT_TRUE(s_server->xdotool({"mousemove", std::to_string(std::lround(x)), std::to_string(std::lround(y))}));
        ASSERT_TRUE(pumpUntil([&] {
            const SPoint2F at = m_app->getMousePosition();
            return std::fabs(at.x - std::round(x)) < 1.0f && std::fabs(at.y - std::round(y)) < 1.0f;
        }));
        // One frame of a second or more takes every value to its target at once.
        context->onTick(1.0f);
    };

    pointTo(1279.0f, centre.y);
    EXPECT_NEAR(logo->getRotation().pitch, 15.0f, 0.01f) << "far to the right";
    EXPECT_NEAR(logo->getSpin(), 30.0f, 0.05f);
    const TestSupport::Picture leaning = TestSupport::ReadBack(context->getMainTarget());
    EXPECT_FALSE(leaning.writePng("Logo_PointerRight").empty());

    pointTo(centre.x, 0.0f);
    EXPECT_NEAR(logo->getSpin(), 40.0f, 0.01f) << "straight above";
    EXPECT_NEAR(logo->getRotation().pitch, 25.0f, 0.05f);
    EXPECT_FLOAT_EQ(logo->getRotation().yaw, 45.0f);
    const TestSupport::Picture spun = TestSupport::ReadBack(context->getMainTarget());
    EXPECT_FALSE(spun.writePng("Logo_PointerAbove").empty());

    // Settled, with the pointer at rest, the same picture asks for no paint: the window comes to rest.
    int settledAfter = -1;
    for (int frame = 0; frame < 600 && settledAfter < 0; ++frame) {
        const int before = logo->paints;
        context->onTick(1.0f / 60.0f);
        settledAfter = logo->paints == before ? frame : -1;
    }
    ASSERT_GE(settledAfter, 0) << "the logo never settled";
    const int before = logo->paints;
    for (int frame = 0; frame < 5; ++frame) {
        context->onTick(1.0f / 60.0f);
    }
    EXPECT_EQ(logo->paints, before) << "a settled logo painted again";
    // A pointer move makes it lean again, and paint.
    pointTo(0.0f, centre.y);
    EXPECT_GT(logo->paints, before);
}

// Pixels of the logo's cyan ring in a black frameless window, painted once as constructed (no frame time,
// so the pointer moves nothing).
int CyanPixels(const TestSupport::Picture& picture) {
    int cyan = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const TestSupport::Rgba p = picture.at(x, y);
            cyan += p.r < 60 && p.g > 150 && p.b > 200 ? 1 : 0;
        }
    }
    return cyan;
}

TEST_F(LogoAndLineXServerTest, TheLogoKeepsItsPicturesDevicePixelSizeOnADenseScreen) {
    const auto paint = [&](const std::string& name) {
        SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick logo size");
        args.position = SVec2(40.0f, 40.0f);
        args.size = SVec2(240.0f, 240.0f);
        ControlParts::StyleOf<SAbstractWindow_Style>(args).BackgroundColor(SColorF::Black, false);
        SAbstractWindow* window = open<SAbstractWindow>(args);
        Qvk::UIQvLogo::ConstructArgs logoArgs = Qvk::UIQvLogo::MakeConstructArgs();
        window->addWidget(ControlParts::Make<Qvk::UIQvLogo>(logoArgs));
        window->show(EWindowShowMode::Normal);
        window->getContext()->onTick(0.0f);
        const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
        EXPECT_FALSE(picture.writePng(name).empty());
        return CyanPixels(picture);
    };
    const int plain = paint("Logo_Scale100");
    EXPECT_GT(plain, 500);
    if (!moveToServerAt(144)) {
        return;
    }
    ASSERT_FLOAT_EQ(m_app->getDpi(), 1.5f);
    const int dense = paint("Logo_Scale150");
    EXPECT_NEAR(static_cast<double>(dense) / plain, 1.0, 0.1) << plain << " pixels at 1.0, " << dense << " at 1.5";
}

// A frameless black window of two columns of blocks with a white line under each block: a plain line and
// a single-pixel one.
struct LineRuns {
    std::vector<int> plain;
    std::vector<int> single;
};

// Lengths of the runs of white rows in pixel column x.
std::vector<int> WhiteRuns(const TestSupport::Picture& picture, unsigned x) {
    std::vector<int> runs;
    int run = 0;
    for (unsigned y = 0; y < picture.height; ++y) {
        const TestSupport::Rgba p = picture.at(x, y);
        if (p.r > 250 && p.g > 250 && p.b > 250) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) {
        runs.push_back(run);
    }
    return runs;
}

class LineScreen : public LogoAndLineXServerTest {
protected:
    LineRuns paintLines(const std::string& name) {
        const auto block = [] {
            SBorder::ConstructArgs args = SBorder::MakeConstructArgs();
            ControlParts::StyleOf<SBorder_Style>(args)
                .BackgroundColor(SColorF(0.3f, 0.3f, 0.3f), false)
                .Border(SRectF(0.0f), false)
                .Height(20.0f, false);
            return ControlParts::Make<SBorder>(args);
        };
        const auto line = [](bool single) {
            Qvk::UIDividingLine::ConstructArgs args = Qvk::UIDividingLine::MakeConstructArgs();
            args.color = SColorF::White;
            args.singlePixel = single;
            return ControlParts::Make<Qvk::UIDividingLine>(args);
        };
        SVerticalBox::ConstructArgs columnArgs = SVerticalBox::MakeConstructArgs();
        for (bool single : {false, true, false, true}) {
            columnArgs[block()];
            columnArgs[line(single)];
        }
        SAbstractWindow::ConstructArgs args = SAbstractWindow::MakeConstructArgs();
        args.title = U8String("Quavertonwick lines");
        args.position = SVec2(50.0f, 50.0f);
        args.size = SVec2(120.0f, 120.0f);
        ControlParts::StyleOf<SAbstractWindow_Style>(args).BackgroundColor(SColorF::Black, false);
        SAbstractWindow* window = open<SAbstractWindow>(args);
        window->addWidget(ControlParts::Make<SVerticalBox>(columnArgs));
        window->show(EWindowShowMode::Normal);
        EXPECT_TRUE(pumpUntil([&] { return TestSupport::IsMapped(server(), xidOf(window->getAppWindow())); }));
        window->invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
        window->getContext()->onTick(0.016f);
        const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
        EXPECT_FALSE(picture.writePng(name).empty());
        const std::vector<int> runs = WhiteRuns(picture, picture.width / 2);
        LineRuns lines;
        for (size_t i = 0; i < runs.size(); ++i) {
            (i % 2 == 0 ? lines.plain : lines.single).push_back(runs[i]);
        }
        return lines;
    }
};

TEST_F(LineScreen, OneDevicePixelAtScaleOneAndOneAndAQuarter) {
    EXPECT_FLOAT_EQ(m_app->getDpi(), 1.0f);
    LineRuns lines = paintLines("DividingLine_Scale100");
    EXPECT_EQ(lines.plain, (std::vector<int>{1, 1}));
    EXPECT_EQ(lines.single, (std::vector<int>{1, 1}));

    closeOwn();
    m_app->setDpiMultiplier(1.25f);
    lines = paintLines("DividingLine_Scale125");
    EXPECT_EQ(lines.plain, (std::vector<int>{1, 1}));
    EXPECT_EQ(lines.single, (std::vector<int>{1, 1}));
    m_app->setDpiMultiplier(1.0f);
}

TEST_F(LineScreen, TwoDevicePixelsAt144DpiUnlessSinglePixel) {
    if (!moveToServerAt(144)) {
        return;
    }
    ASSERT_FLOAT_EQ(m_app->getDpi(), 1.5f);
    const LineRuns lines = paintLines("DividingLine_Scale150");
    EXPECT_EQ(lines.plain, (std::vector<int>{2, 2}));
    EXPECT_EQ(lines.single, (std::vector<int>{1, 1}));
}

} // namespace
