// The progress bar painted without a display, at named pixels: the background alone at 0, the left half
// covered at 0.5, all of it at 1 (and beyond the bar above 1); without a style of its own it takes the
// program chart's progress-bar colours with square corners and follows a changed chart entry; a style of
// its own rounds both bars and survives a copy.

#include "app/services/ClassRegistration.h"
#include "tests/app/WidgetFixture.h"

#include "app/services/QvkColorChart.h"
#include "app/widgets/UIProgressBar.h"
#include "app/widgets/UIProgressBar_Style.h"
#include "orvgui/style/SStyleAdaper.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orv;
using TestSupport::Near;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

// A 100 x 20 bar at (50, 50) in the 200 x 120 window, painted with the program's chart.
class ProgressBar : public AppTest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        previous = SColorChart::GetInUse();
        SColorChart::SetInUse(&chart);
    }
    void TearDown() override {
        WidgetFixture::TearDown();
        if (previous != nullptr) {
            SColorChart::SetInUse(previous);
        }
    }

    Qvk::UIProgressBar* make(float progress, Qvk::UIProgressBar_Style* style = nullptr) {
        Qvk::UIProgressBar::ConstructArgs args = Qvk::UIProgressBar::MakeConstructArgs();
        args.progress = progress;
        if (style != nullptr) {
            args.style = SStyleAdaper(style);
        }
        auto* bar = new Qvk::UIProgressBar();
        bar->construct(&args);
        place(window, bar, SRectF(50.0f, 50.0f, 100.0f, 20.0f));
        tick();
        return bar;
    }
    void remove(Qvk::UIProgressBar* bar) {
        bar->destroyAll(false);
        application().cleanDeprecatedWidgets();
    }

    // The chart's defaults as painted on the window's transparent clear colour.
    const Rgba background = {0, 0, 0, 128};
    const Rgba foreground = {0, 204, 255, 255};
    const Rgba empty = {0, 0, 0, 0};
    Qvk::QvkColorChart chart;
    SColorChart* previous = nullptr;
};

TEST_F(ProgressBar, CoversTheFractionFromTheLeft) {
    struct Case {
        float progress;
        Rgba left, leftOfMiddle, rightOfMiddle, right, beyond;
    };
    const Case cases[] = {
        {0.0f, background, background, background, background, empty},
        {0.5f, foreground, foreground, background, background, empty},
        {1.0f, foreground, foreground, foreground, foreground, empty},
        // Not clamped: owners pass 0..1.
        {1.3f, foreground, foreground, foreground, foreground, foreground},
    };
    for (const Case& c : cases) {
        Qvk::UIProgressBar* bar = make(c.progress);
        const std::string name = "progress_bar_" + std::to_string(static_cast<int>(c.progress * 100.0f));
        const Picture picture = frame(name);
        const struct {
            unsigned x;
            Rgba expected;
            const char* where;
        } points[] = {{52, c.left, "left end"},
                      {97, c.leftOfMiddle, "left of the middle"},
                      {103, c.rightOfMiddle, "right of the middle"},
                      {147, c.right, "right end"},
                      {170, c.beyond, "right of the bar"}};
        for (const auto& point : points) {
            for (unsigned y : {51u, 60u, 68u}) {
                EXPECT_TRUE(Near(picture.at(point.x, y), point.expected, 3))
                    << name << ": " << point.where << " (" << point.x << ", " << y << ")";
            }
        }
        EXPECT_TRUE(Near(picture.at(100, 45), empty, 0)) << name << ": nothing above the bar";
        remove(bar);
    }
}

// A long job moves the bar by a fraction of a pixel in each frame: the bar repaints only when its end
// reaches another pixel, and always when it empties or fills, whatever the steps.
TEST_F(ProgressBar, RepaintsOncePerPixelItsEndMoves) {
    Qvk::UIProgressBar* bar = make(0.0f);
    const auto paintAsked = [&](float progress) {
        context().clearDirty();
        bar->setProgress(progress);
        return HasFlags(context().getDirty(), EInvalidFlag::Paint);
    };
    int painted = 0;
    for (int step = 1; step <= 1000; ++step) {
        painted += paintAsked(static_cast<float>(step) / 1000.0f) ? 1 : 0;
        EXPECT_FLOAT_EQ(bar->getProgress(), static_cast<float>(step) / 1000.0f) << "the value is kept exactly";
    }
    // The first sliver, then one paint for each of the 100 pixels.
    EXPECT_GE(painted, 100);
    EXPECT_LE(painted, 101);
    EXPECT_FALSE(paintAsked(1.0f)) << "the same value";
    EXPECT_TRUE(paintAsked(0.0f)) << "emptied";
    EXPECT_TRUE(paintAsked(0.001f)) << "the first sliver shows";
    EXPECT_FALSE(paintAsked(0.002f));
    EXPECT_TRUE(paintAsked(0.999f));
    EXPECT_TRUE(paintAsked(1.0f)) << "filled";
}

TEST_F(ProgressBar, WithoutAStyleOfItsOwnTakesTheChartColoursWithSquareCorners) {
    Qvk::RegisterProgramClasses();
    SClass* barClass = SClassFactory::GetClass("UIProgressBar");
    ASSERT_NE(barClass, nullptr);
    auto* bar = dynamic_cast<Qvk::UIProgressBar*>(barClass->newInstance());
    ASSERT_NE(bar, nullptr);
    SAbstractConstructArgs* args = bar->newConstructArgs();
    bar->construct(args);
    delete args;
    place(window, bar, SRectF(50.0f, 50.0f, 100.0f, 20.0f));
    const Qvk::UIProgressBar_Style* style = bar->getStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_BackgroundColor, chart.m_ProgressBarBackgroundColor) << "a reference to the chart entry";
    EXPECT_EQ(style->m_ForegroundColor, chart.m_ProgressBarForegroundColor);
    EXPECT_EQ(style->m_CornerRadius, SRectCornerF(0.0f));
    EXPECT_EQ(bar->getProgress(), 0.0f);

    bar->setProgress(1.0f);
    Picture picture = frame("progress_bar_chart");
    EXPECT_TRUE(Near(picture.at(50, 50), foreground, 3)) << "square top-left corner";
    EXPECT_TRUE(Near(picture.at(149, 69), foreground, 3)) << "square bottom-right corner";

    chart.setColor("ProgressBar.ForegroundColor", SColorF(1.0f, 0.0f, 0.0f));
    picture = frame("progress_bar_chart_changed");
    EXPECT_TRUE(Near(picture.at(100, 60), {255, 0, 0, 255}, 3)) << "a changed entry shows at the next paint";
    remove(bar);
}

TEST_F(ProgressBar, AStyleOfItsOwnRoundsBothBarsAndIsCopiedWhole) {
    auto* style = new Qvk::UIProgressBar_Style();
    style->m_CornerRadius = SRectCornerF(10.0f);
    style->m_BackgroundColor = SColorF(1.0f, 1.0f, 1.0f);
    style->m_ForegroundColor = SColorF(0.0f, 1.0f, 0.0f);
    // The arguments stay alive beside the bar, so that both styles exist while they are compared.
    Qvk::UIProgressBar::ConstructArgs args = Qvk::UIProgressBar::MakeConstructArgs();
    args.progress = 0.5f;
    args.style = SStyleAdaper(style);
    auto* given = dynamic_cast<Qvk::UIProgressBar_Style*>(args.style.get());
    ASSERT_NE(given, nullptr);
    auto* bar = new Qvk::UIProgressBar();
    bar->construct(&args);
    place(window, bar, SRectF(50.0f, 50.0f, 100.0f, 20.0f));
    tick();
    const Qvk::UIProgressBar_Style* own = bar->getStyle();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, given) << "the bar keeps a copy";
    // What the caller does to its style afterwards reaches neither the bar's copy nor its picture.
    given->m_CornerRadius = SRectCornerF(0.0f);
    given->m_BackgroundColor = SColorF(0.0f, 0.0f, 1.0f);
    given->m_ForegroundColor = SColorF(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(own->m_CornerRadius, SRectCornerF(10.0f));
    EXPECT_EQ(own->m_BackgroundColor, SColorF(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(own->m_ForegroundColor, SColorF(0.0f, 1.0f, 0.0f));
    const Picture picture = frame("progress_bar_rounded");
    EXPECT_TRUE(Near(picture.at(50, 50), empty, 3)) << "rounded corner left open";
    EXPECT_TRUE(Near(picture.at(149, 50), empty, 3));
    EXPECT_TRUE(Near(picture.at(70, 60), {0, 255, 0, 255}, 3));
    EXPECT_TRUE(Near(picture.at(130, 60), {255, 255, 255, 255}, 3));
    EXPECT_TRUE(Near(picture.at(99, 51), {255, 255, 255, 255}, 3)) << "the foreground's right end is rounded too";
    remove(bar);
}

} // namespace
