// The slider: track presses centre the handle, handle presses keep the grab point, drags clamp to 0..1 and
// report every move, a track no longer than nothing gives 0, and the painted track, fill and handle.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/controls/SSilder.h"
#include "orvgui/style/SSilder_Style.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Orv;
using testing::ElementsAre;
using testing::FloatNear;
using testing::IsEmpty;

namespace {

TEST(SliderValue, MapsTheHandleEdgeOntoTheTrack) {
    struct Case {
        float x, width, handle, value;
    };
    const Case cases[] = {
        {50.0f, 113.0f, 13.0f, 0.5f},
        {0.0f, 113.0f, 13.0f, 0.0f},
        {100.0f, 113.0f, 13.0f, 1.0f},
        {-30.0f, 113.0f, 13.0f, 0.0f},
        {250.0f, 113.0f, 13.0f, 1.0f},
        // No track: as wide as the handle, or narrower. Never a division by zero, never NaN.
        {5.0f, 13.0f, 13.0f, 0.0f},
        {-5.0f, 13.0f, 13.0f, 0.0f},
        {5.0f, 8.0f, 13.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float value = SSilder::ValueAt(c.x, c.width, c.handle);
        EXPECT_FALSE(std::isnan(value));
        EXPECT_FLOAT_EQ(value, c.value) << "x " << c.x << ", width " << c.width << ", handle " << c.handle;
    }
}

// A slider at (20, 40) in a shown headless window, 113 wide with a 13-wide handle: the track is 100 long and
// the handle's left edge sits at 100 x value in the slider's frame.
class Slider : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        slider = makeSlider(113.0f);
        frame();
        context().onMouseEnter(SVec2(1.0f, 1.0f));
        frame();
    }

    SSilder* makeSlider(float width) {
        SSilder::ConstructArgs args = SSilder::MakeConstructArgs();
        args.sliding = SSilder::SlidingDelegate([this](float value) { reported.push_back(value); });
        auto* made = new SSilder();
        made->construct(&args);
        return place(window, made, SRectF(20.0f, 40.0f, width, 20.0f));
    }

    void frame() { context().onTick(1.0f / 60.0f); }
    // Window positions of a point of the slider.
    SVec2 at(float x) const { return SVec2(20.0f + x, 50.0f); }
    void moveTo(float x) {
        context().onMouseMove(at(x));
        frame();
        frame();
    }
    // The pointer comes in from the left, as a real pointer does: the second move reaches the slider as the
    // front control, so the handle knows whether it is under the pointer.
    void press(float x) {
        moveTo(x - 1.0f);
        moveTo(x);
        context().onMouseDown(EMouseButton::Left, at(x));
        frame();
    }
    void release(float x) {
        context().onMouseUp(EMouseButton::Left, at(x));
        frame();
    }

    SSilder* slider = nullptr;
    std::vector<float> reported;
};

TEST_F(Slider, TrackPressCentresTheHandleAndReportsAtOnce) {
    press(70.0f);
    // The handle's centre under the pointer: left edge 63.5 of a 100-long track.
    EXPECT_FLOAT_EQ(slider->getValue(), 0.635f);
    ASSERT_THAT(reported, ElementsAre(FloatNear(0.635f, 1e-6f)));
    release(70.0f);
    EXPECT_THAT(reported, ElementsAre(FloatNear(0.635f, 1e-6f))) << "releasing reports nothing";
}

TEST_F(Slider, DragsPastEitherEndPinTheValueAndReportEveryMove) {
    press(30.0f);
    moveTo(500.0f); // far past the end, outside the slider: the capture keeps the moves coming
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    moveTo(-300.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    moveTo(-310.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    release(-310.0f);
    ASSERT_EQ(reported.size(), 4u) << "the press and each of the three moves";
    EXPECT_FLOAT_EQ(reported[1], 1.0f);
    EXPECT_FLOAT_EQ(reported[2], 0.0f);
    EXPECT_FLOAT_EQ(reported[3], 0.0f);
    moveTo(60.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f) << "after the release, moves only hover";
    EXPECT_EQ(reported.size(), 4u);
}

TEST_F(Slider, ASlidingDelegateMayReplaceItselfAndDestroyTheSlider) {
    std::vector<std::string> heard;
    const std::string word(64, 'w'); // held on the heap by the callable, so a freed callable shows under ASan
    slider->setSlidingEvent(SSilder::SlidingDelegate([this, &heard, word](float) {
        slider->setSlidingEvent(SSilder::SlidingDelegate([&heard](float) { heard.push_back("replacement"); }));
        slider->destroyAll(false);
        heard.push_back(word);
    }));
    press(70.0f);
    EXPECT_THAT(heard, ElementsAre(word));
}

TEST_F(Slider, HandlePressKeepsTheGrabPoint) {
    slider->setValue(0.5f); // handle from 50 to 63
    press(55.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f) << "a press on the handle does not move it";
    moveTo(65.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.6f);
    release(65.0f);
}

TEST_F(Slider, ZeroLengthTrackGivesZero) {
    SSilder* narrow = makeSlider(13.0f);
    narrow->setPosition(SVec2(20.0f, 80.0f));
    frame();
    for (float x : {2.0f, 6.0f, 12.0f}) {
        context().onMouseMove(SVec2(20.0f + x, 90.0f));
        frame();
        frame();
        context().onMouseDown(EMouseButton::Left, SVec2(20.0f + x, 90.0f));
        frame();
        context().onMouseMove(SVec2(200.0f, 90.0f));
        frame();
        EXPECT_FLOAT_EQ(narrow->getValue(), 0.0f) << "pressed at " << x;
        context().onMouseUp(EMouseButton::Left, SVec2(200.0f, 90.0f));
        frame();
    }
    for (float value : reported) {
        EXPECT_FLOAT_EQ(value, 0.0f);
    }
    EXPECT_FALSE(reported.empty());
}

TEST_F(Slider, SetValueIsStoredUncheckedAndSilent) {
    slider->setValue(1.7f);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.7f);
    slider->setValue(-0.25f);
    EXPECT_FLOAT_EQ(slider->getValue(), -0.25f);
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(Slider, WheelLeavesTheValue) {
    slider->setValue(0.3f);
    moveTo(40.0f);
    context().onMouseWheel(1.0f, at(40.0f));
    frame();
    context().onMouseWheel(-1.0f, at(40.0f));
    frame();
    EXPECT_FLOAT_EQ(slider->getValue(), 0.3f);
    EXPECT_THAT(reported, IsEmpty());
}

TEST_F(Slider, DefaultDesiredSizeIsTheHandle) {
    EXPECT_EQ(slider->getDefaultDesiredSize(), SVec2(13.0f, 13.0f));
    slider->getStyle()->setHandleSize(SVec2(20.0f, 9.0f));
    EXPECT_EQ(slider->getDefaultDesiredSize(), SVec2(20.0f, 9.0f));
}

TEST_F(Slider, PaintsFillTrackAndHandle) {
    SSilder_Style* style = slider->getStyle();
    style->setLineColor(SColorF(0.0f, 0.0f, 1.0f, 1.0f));
    style->setLineFillColor(SColorF(0.0f, 1.0f, 0.0f, 1.0f));
    style->setHandleColor(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    style->setHandleBorderColor(SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    style->setLineHeight(6.0f);
    slider->setValue(0.5f);
    frame();
    const TestSupport::Picture picture = readBack("slider_half");
    // Track from 26.5 to 126.5 at y 47..53 (window frame); the handle from 70 to 83 at y 43.5..56.5.
    EXPECT_TRUE(TestSupport::Near(picture.at(40, 50), {0, 255, 0, 255})) << "filled part left of the handle";
    EXPECT_TRUE(TestSupport::Near(picture.at(110, 50), {0, 0, 255, 255})) << "track right of the handle";
    EXPECT_TRUE(TestSupport::Near(picture.at(76, 50), {255, 0, 0, 255}, 2)) << "handle";
    EXPECT_FALSE(TestSupport::Near(picture.at(110, 44), {0, 0, 255, 255})) << "track is only 6 high";

    // Square corners: the same place, drawn as a rectangle, so its corner is filled too.
    style->setHandleBorderRadius(SRectCornerF(0.0f));
    frame();
    const TestSupport::Picture square = readBack("slider_half_square");
    EXPECT_TRUE(TestSupport::Near(square.at(71, 44), {255, 0, 0, 255}, 2)) << "square handle corner";
    EXPECT_FALSE(TestSupport::Near(picture.at(71, 44), {255, 0, 0, 255}, 2)) << "round handle has no corner";
}

} // namespace
