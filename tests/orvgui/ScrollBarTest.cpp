// The scroll bar: its style and thumb defaults, where arrange puts the thumb, track presses that centre
// the thumb, thumb drags that keep the grab point, drags past the ends, and a bar whose thumb cannot move.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/controls/SScrollBar.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/STransitionProperty.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

using namespace Orv;
using testing::ElementsAre;
using testing::FloatNear;

namespace {

// Destroys a widget tree made by a test when the test ends.
struct TreeGuard {
    // The guard dereferences root in its destructor, so it must hold a non-null widget that no one
    // else destroys; because it runs when the scope ends, the tree is also freed when an ASSERT
    // leaves the test early.
    SWidget* root;
    ~TreeGuard() { root->destroyAll(true); }
};

// Allocates and constructs a bar from args; the caller owns the result and must hand it to a
// TreeGuard or place it in a window. args is taken by non-const reference, so callers build a
// ConstructArgs variable first.
SScrollBar* MakeBar(SScrollBar::ConstructArgs& args) {
    auto* bar = new SScrollBar();
    bar->construct(&args);
    return bar;
}

// Uses the fixture's layout and placed helpers to lay a bar out at a given size and read back
// where its thumb went, without a window.
class ScrollBarLayout : public ControlsTest::Fixture {};

// Pins the defaults that the later layout and drag tests rely on: a 6 x 6 bar with fully rounded
// corners, and a thumb that starts 100 high, aligned to the top.
TEST_F(ScrollBarLayout, StyleAndThumbDefaults) {
    const SScrollBar_Style style;
    EXPECT_EQ(style.getPadding(), SRectF(0.0f));
    EXPECT_EQ(style.getBorder(), SRectF(0.0f));
    EXPECT_EQ(style.getBackgroundColor(), GuiTest::Chart().m_ScrollBarBackground);
    EXPECT_EQ(style.getBorderRadius(), SRectCornerF(90.0f));
    EXPECT_EQ(style.getWidth(), 6.0f);
    EXPECT_EQ(style.getHeight(), 6.0f);
    EXPECT_EQ(style.getHClamp(), EClamp::NoClamp);
    EXPECT_EQ(style.getVClamp(), EClamp::NoClamp);
    // Only the clamps are marked, so style sheets may restyle the rest.
    for (const char* name : {"m_HClamp", "m_VClamp"}) {
        EXPECT_TRUE(style.isPropertyModified(name, false).modified) << name;
    }
    for (const char* name : {"m_Padding", "m_Border", "m_BackgroundColor", "m_BorderRadius", "m_Width", "m_Height"}) {
        EXPECT_FALSE(style.isPropertyModified(name, false).modified) << name;
    }

    // The default arguments describe a vertical bar with no scroll delegate and a focusable thumb,
    // whose style and states are read below before any bar is built.
    SScrollBar::ConstructArgs args = SScrollBar::MakeConstructArgs();
    EXPECT_TRUE(args.m_vertical);
    EXPECT_TRUE(args.m_scroll.isEmpty());
    EXPECT_TRUE(args.m_handle.focusable);
    // The thumb's style must be a button box style; if the cast yields null, the ASSERT stops the
    // test before the getters below dereference it.
    const auto* thumb = dynamic_cast<const SButtonBox_Style*>(args.m_handle.style.get());
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->getBorderRadius(), SRectCornerF(90.0f));
    EXPECT_EQ(thumb->getBackgroundColor(), GuiTest::Chart().m_ScrollBarHandle);
    EXPECT_EQ(thumb->getVAlign(), EVAlign::Top);
    EXPECT_EQ(thumb->getHeight(), 100.0f);
    // The alignment and height are marked on the thumb, while its colour and corner radius are
    // left unmarked for style sheets, just as on the bar itself.
    EXPECT_TRUE(thumb->isPropertyModified("m_VAlign", false).modified);
    EXPECT_TRUE(thumb->isPropertyModified("m_Height", false).modified);
    EXPECT_FALSE(thumb->isPropertyModified("m_BackgroundColor", false).modified);
    EXPECT_FALSE(thumb->isPropertyModified("m_BorderRadius", false).modified);
    // There is exactly one transition, a 0.1 s EaseInCubic fade of background-color.
    // ThumbDarkensUnderThePointerAndWhilePressed relies on it having finished after 12 frames of
    // 1/60 s, which is 0.2 s.
    ASSERT_EQ(thumb->getTransitionList().size(), 1);
    EXPECT_EQ(thumb->getTransitionList().m_propertys[0],
              STransitionProperty(U8String("background-color"), 0.1f, 0.0f, EEasingFunction::EaseInCubic, 1.0f));
    // Pairs each thumb state name with the chart colour it must show, so one loop checks both
    // states.
    const struct {
        const char* state;
        SColorF colour;
    } states[] = {{"hover", GuiTest::Chart().m_ScrollBarHoverHandle},
                  {"press", GuiTest::Chart().m_ScrollBarPressHandle}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        const SAbstractConstructArgs::State* found = nullptr;
        // A linear search over the thumb's states; if a name appeared twice, the last match would
        // be checked.
        for (const SAbstractConstructArgs::State& state : args.m_handle.states) {
            if (state.name == U8String(s.state)) {
                found = &state;
            }
        }
        ASSERT_NE(found, nullptr);
        // The state's style is a plain pointer, so it is cast directly and must also turn out to
        // be a button box style.
        const auto* state = dynamic_cast<const SButtonBox_Style*>(found->style);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->getBackgroundColor(), s.colour);
        EXPECT_EQ(state->getBorder(), SRectF(0.0f));
        // As with the normal thumb colour, the state colours are not marked, so a style sheet may
        // recolour hover and press.
        EXPECT_FALSE(state->isPropertyModified("m_BackgroundColor", false).modified);
    }

    // The built thumb is a button box child aligned to the bar's axis, with both states.
    SScrollBar* bar = MakeBar(args);
    // Frees the bar and its thumb child when the test ends.
    TreeGuard guard{bar};
    ASSERT_NE(bar->getHandle(), nullptr);
    ASSERT_EQ(bar->getChildren().size(), 1);
    EXPECT_EQ(bar->getChild(0), bar->getHandle());
    EXPECT_EQ(bar->getHandle()->getStyle()->getHAlign(), EHAlign::Fill);
    EXPECT_EQ(bar->getHandle()->getStyle()->getVAlign(), EVAlign::Top);
    EXPECT_TRUE(bar->getHandle()->isStateExist(U8String("hover")));
    EXPECT_TRUE(bar->getHandle()->isStateExist(U8String("press")));
    // A freshly built bar sits at value 0 with a thumb fraction of 0.5, before any setter has run.
    EXPECT_EQ(bar->getValue(), 0.0f);
    EXPECT_EQ(bar->getPercentage(), 0.5f);

    // A second bar, horizontal, shows that the thumb's alignment follows the axis: it is pinned
    // left and fills vertically, and the horizontal alignment is marked so sheets cannot undo it.
    SScrollBar::ConstructArgs across = SScrollBar::MakeConstructArgs();
    across.m_vertical = false;
    SScrollBar* horizontal = MakeBar(across);
    TreeGuard horizontalGuard{horizontal};
    EXPECT_FALSE(horizontal->isVertical());
    EXPECT_EQ(horizontal->getHandle()->getStyle()->getHAlign(), EHAlign::Left);
    EXPECT_EQ(horizontal->getHandle()->getStyle()->getVAlign(), EVAlign::Fill);
    EXPECT_TRUE(horizontal->getHandle()->getStyle()->isPropertyModified("m_HAlign", false).modified);
}

// The thumb's length is the bar's length times the fraction, but never less than the bar's
// thickness. Its start is the value, clamped to 0..1, times the travel that is left. Example: 100
// long at 0.3 gives a thumb 30 long with 70 of travel, so a value of 0.5 puts it at 35.
TEST_F(ScrollBarLayout, ThumbIsSizedByTheFractionAndPlacedByTheValue) {
    struct Case {
        const char* what;
        bool vertical;
        SVec2 size;
        float percentage;
        float value;
        SRectF padding;
        ControlsTest::Placed thumb;
    };
    // SRectF's four arguments are left, top, right, bottom. So "padding across" is 2 + 3 = 5 of
    // side padding, which cuts the travel from 70 to 65. "Never shorter than thick" has a thumb of
    // 6 rather than 1, which leaves 94 of travel. The horizontal bar is 200 long at 0.25, so its
    // thumb is 50 long with 150 of travel, and a value of 0.5 puts it at 75.
    const Case cases[] = {
        {"start", true, {6, 100}, 0.3f, 0.0f, SRectF(0), {0, 0, 6, 30}},
        {"middle", true, {6, 100}, 0.3f, 0.5f, SRectF(0), {0, 35, 6, 30}},
        {"end", true, {6, 100}, 0.3f, 1.0f, SRectF(0), {0, 70, 6, 30}},
        {"past the end stays inside", true, {6, 100}, 0.3f, 2.0f, SRectF(0), {0, 70, 6, 30}},
        {"before the start stays inside", true, {6, 100}, 0.3f, -1.0f, SRectF(0), {0, 0, 6, 30}},
        {"never shorter than thick", true, {6, 100}, 0.01f, 1.0f, SRectF(0), {0, 94, 6, 6}},
        {"the whole bar", true, {6, 100}, 1.0f, 0.7f, SRectF(0), {0, 0, 6, 100}},
        // The padding across the bar shortens the travel; the padding along it does not.
        {"padding across", true, {6, 100}, 0.3f, 1.0f, SRectF(2, 0, 3, 0), {0, 65, 6, 30}},
        {"padding along", true, {6, 100}, 0.3f, 1.0f, SRectF(0, 4, 0, 4), {0, 70, 6, 30}},
        {"horizontal", false, {200, 6}, 0.25f, 0.5f, SRectF(0), {75, 0, 50, 6}},
        {"horizontal never shorter than thick", false, {200, 6}, 0.0f, 1.0f, SRectF(0), {194, 0, 6, 6}},
    };
    // Each case builds a fresh bar, so no value or padding carries over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SScrollBar::ConstructArgs args = SScrollBar::MakeConstructArgs();
        args.m_vertical = c.vertical;
        SScrollBar* bar = MakeBar(args);
        TreeGuard guard{bar};
        // The padding, fraction and value are all set before the first layout, so the layout
        // passes below see the final inputs.
        bar->getStyle()->setPadding(c.padding);
        bar->setPercentage(c.percentage);
        bar->setValue(c.value);
        // Twice: the second pass sees the thickness the first gave the thumb.
        layout(bar, c.size);
        layout(bar, c.size);
        // placed reports the thumb's position and size as the fixture measures them, and each of
        // the four is compared with a small float tolerance.
        const ControlsTest::Placed thumb = placed(bar->getHandle());
        EXPECT_NEAR(thumb.x, c.thumb.x, 1e-4f);
        EXPECT_NEAR(thumb.y, c.thumb.y, 1e-4f);
        EXPECT_NEAR(thumb.w, c.thumb.w, 1e-4f);
        EXPECT_NEAR(thumb.h, c.thumb.h, 1e-4f);
    }
}

// The setters are for code that drives the bar. Only pointer input calls the scroll delegate,
// which is why the scroll box can push its offset into its bars without looping back.
TEST_F(ScrollBarLayout, SetValueStoresWithoutCallingTheDelegate) {
    int calls = 0;
    SScrollBar::ConstructArgs args = SScrollBar::MakeConstructArgs();
    // Counts every call; the test expects none at all.
    args.m_scroll = [&](float) { ++calls; };
    SScrollBar* bar = MakeBar(args);
    TreeGuard guard{bar};
    bar->setValue(0.25f);
    EXPECT_EQ(bar->getValue(), 0.25f);
    bar->setPercentage(0.8f);
    EXPECT_EQ(bar->getPercentage(), 0.8f);
    EXPECT_EQ(calls, 0);
}

// A vertical bar at (20, 10), 6 x 100, and a horizontal one at (40, 100), 150 x 6, in a shown headless
// window; both thumbs 30% long, so the vertical thumb is 30 long with a travel of 70.
class ScrollBarDrag : public GuiTest::HeadlessWindowTest {
protected:
    // If the headless window cannot be set up, or the base setup failed, SetUp returns before
    // making any bars, so tests that are skipped never touch the null pointers.
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Both bars are placed before the two ticks, so both are laid out twice, just as the
        // layout test needs two passes to give the thumb its thickness.
        vertical = makeBar(true, SRectF(20.0f, 10.0f, 6.0f, 100.0f));
        horizontal = makeBar(false, SRectF(40.0f, 100.0f, 150.0f, 6.0f));
        frame();
        frame();
        // The pointer starts at (100, 50), clear of both bars: the vertical one spans x 20 to 26,
        // and the horizontal one y 100 to 106. So neither thumb starts in its hover state.
        context().onMouseEnter(SVec2(100.0f, 50.0f));
        moveTo(SVec2(100.0f, 50.0f));
    }

    // Each bar reports into its own vector, so a test can check that dragging one bar leaves the
    // other bar's reports empty. The lambda captures a pointer to a member of the fixture.
    SScrollBar* makeBar(bool isVertical, SRectF rect) {
        SScrollBar::ConstructArgs args = SScrollBar::MakeConstructArgs();
        args.m_vertical = isVertical;
        std::vector<float>* list = isVertical ? &reported : &reportedAcross;
        args.m_scroll = [list](float value) { list->push_back(value); };
        auto* bar = MakeBar(args);
        // The fraction is set before place, so the very first layout already sizes the thumb at
        // 30% of the bar.
        bar->setPercentage(0.3f);
        return place(window, bar, rect);
    }

    // One tick of a 60 Hz frame.
    void frame() { context().onTick(1.0f / 60.0f); }
    // Two ticks after each move let hover states and layout catch up before a test reads them.
    void moveTo(SVec2 at) {
        context().onMouseMove(at);
        frame();
        frame();
    }
    // The pointer comes to the point first, so that the control under it is the front control.
    void press(SVec2 at, EMouseButton button = EMouseButton::Left) {
        moveTo(at);
        context().onMouseDown(button, at);
        frame();
    }
    // Unlike press, a release does not move the pointer first, so a drag can end far from the bar
    // while the bar still holds the capture.
    void release(SVec2 at, EMouseButton button = EMouseButton::Left) {
        context().onMouseUp(button, at);
        frame();
    }
    // Window position of a point on the vertical bar, `y` from its top.
    static SVec2 onVertical(float y) { return SVec2(23.0f, 10.0f + y); }
    // The thumb's position inside the bar along y; after a frame it matches the top margin that
    // the value gives the thumb.
    float thumbTop() const { return vertical->getHandle()->getGeometry().getLocalPosition().y; }

    SScrollBar* vertical = nullptr;
    SScrollBar* horizontal = nullptr;
    // Values passed to the vertical bar's scroll delegate, in the order they were reported.
    std::vector<float> reported;
    std::vector<float> reportedAcross;
};

// A press at 80 on the track centres the 30-long thumb there: 80 - 15 = 65 of travel, so the value
// is 65 / 70, and it is reported once as the press happens.
TEST_F(ScrollBarDrag, TrackPressCentresTheThumbOnThePointer) {
    press(onVertical(80.0f));
    // The thumb's middle under the pointer: its top at 65 of a travel of 70.
    EXPECT_TRUE(vertical->isDragging());
    EXPECT_FLOAT_EQ(vertical->getValue(), 65.0f / 70.0f);
    ASSERT_THAT(reported, ElementsAre(FloatNear(65.0f / 70.0f, 1e-6f)));
    // The thumb's offset is held as its top margin, with the other sides at 0; thumbTop then reads
    // the laid-out result.
    EXPECT_EQ(vertical->getHandle()->getStyle()->getMargin(), SRectF(0.0f, 65.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(thumbTop(), 65.0f);
    release(onVertical(80.0f));
    EXPECT_FALSE(vertical->isDragging());
    EXPECT_EQ(reported.size(), 1u) << "releasing reports nothing";

    // Any button presses the track the same way.
    press(onVertical(20.0f), EMouseButton::Right);
    EXPECT_FLOAT_EQ(vertical->getValue(), 5.0f / 70.0f);
    release(onVertical(20.0f), EMouseButton::Right);
}

// The press at 50 centres the thumb at 35, which is 0.5 and the first report. The moves then clamp
// to 1 and to 0, and each of them is reported as it happens.
TEST_F(ScrollBarDrag, DragsPastTheEndsClampTheValueAndReportEveryMove) {
    press(onVertical(50.0f));
    moveTo(SVec2(100.0f, 400.0f)); // far below and beside the bar: the capture keeps the moves coming
    EXPECT_FLOAT_EQ(vertical->getValue(), 1.0f);
    moveTo(SVec2(-50.0f, -300.0f));
    EXPECT_FLOAT_EQ(vertical->getValue(), 0.0f);
    release(SVec2(-50.0f, -300.0f));
    // Three reports: 0.5 from the press, then 1 and 0 from the two moves; the release adds none.
    ASSERT_EQ(reported.size(), 3u) << "the press and each move";
    EXPECT_FLOAT_EQ(reported[1], 1.0f);
    EXPECT_FLOAT_EQ(reported[2], 0.0f);
    // After the release the bar no longer follows the pointer, so a move across the track leaves
    // both the value and the reports alone.
    moveTo(onVertical(60.0f));
    EXPECT_EQ(reported.size(), 3u) << "after the release, moves only hover";
    EXPECT_FLOAT_EQ(vertical->getValue(), 0.0f);
}

// Pressing on the thumb keeps the distance from its top to the pointer. Grabbed at 40 with the top
// at 35, the offset is 5, so a move to 47 puts the top at 42 and the value at 42 / 70.
TEST_F(ScrollBarDrag, ThumbPressKeepsTheGrabPoint) {
    vertical->setValue(0.5f); // thumb from 35 to 65
    // A frame is needed so that layout turns the new value into the thumb's geometry before
    // thumbTop reads it.
    frame();
    ASSERT_FLOAT_EQ(thumbTop(), 35.0f);
    press(onVertical(40.0f));
    EXPECT_TRUE(vertical->isDragging());
    EXPECT_FLOAT_EQ(vertical->getValue(), 0.5f) << "a press on the thumb does not move it";
    EXPECT_TRUE(reported.empty());
    // The pressed thumb switches to its press state, which is the state that darkens it in the
    // colour test.
    EXPECT_EQ(vertical->getHandle()->getCurrentState(), U8String("press"));
    moveTo(onVertical(47.0f));
    EXPECT_FLOAT_EQ(vertical->getValue(), 42.0f / 70.0f);
    EXPECT_FLOAT_EQ(thumbTop(), 42.0f);
    release(onVertical(47.0f));
    EXPECT_FALSE(vertical->isDragging());
    ASSERT_THAT(reported, ElementsAre(FloatNear(42.0f / 70.0f, 1e-6f)));

    // Dragged far outside and released there: the drag ends all the same.
    press(onVertical(50.0f));
    moveTo(SVec2(150.0f, 300.0f));
    EXPECT_FLOAT_EQ(vertical->getValue(), 1.0f);
    release(SVec2(150.0f, 300.0f));
    EXPECT_FALSE(vertical->isDragging());
    moveTo(onVertical(10.0f));
    EXPECT_FLOAT_EQ(vertical->getValue(), 1.0f);
}

TEST_F(ScrollBarDrag, ThumbDarkensUnderThePointerAndWhilePressed) {
    SButtonBox* thumb = vertical->getHandle();
    // Each change of look fades in over 0.1 s; after that the thumb shows the chart's colour.
    const auto settled = [&] {
        for (int i = 0; i < 12; ++i) {
            frame();
        }
        return SColorChart::DeRef(thumb->getStyle()->getBackgroundColor());
    };
    const SColorChart& chart = GuiTest::Chart();
    EXPECT_EQ(settled(), SColorChart::DeRef(chart.m_ScrollBarHandle));
    // At value 0 the thumb spans 0 to 30 of the bar, so y 10 lies on the thumb.
    moveTo(onVertical(10.0f));
    EXPECT_EQ(thumb->getCurrentState(), U8String("hover"));
    EXPECT_EQ(settled(), SColorChart::DeRef(chart.m_ScrollBarHoverHandle));
    press(onVertical(10.0f));
    EXPECT_EQ(settled(), SColorChart::DeRef(chart.m_ScrollBarPressHandle));
    release(onVertical(10.0f));
    // Point (150, 50) is off both bars, so the thumb goes back to normal and fades to the chart's
    // normal colour.
    moveTo(SVec2(150.0f, 50.0f));
    EXPECT_EQ(thumb->getCurrentState(), U8String("normal"));
    EXPECT_EQ(settled(), SColorChart::DeRef(chart.m_ScrollBarHandle));
}

// The horizontal bar spans window x 40 to 190, so x 140 is 100 along it. Centring the 45-long
// thumb there gives a start of 100 - 22.5 = 77.5 of a travel of 105. The move far to the right
// then clamps the value to 1.
TEST_F(ScrollBarDrag, HorizontalBarDragsAlongX) {
    // 150 long, thumb 45, travel 105; pressed at 100 of the bar.
    press(SVec2(140.0f, 103.0f));
    EXPECT_FLOAT_EQ(horizontal->getValue(), 77.5f / 105.0f);
    moveTo(SVec2(400.0f, 20.0f));
    EXPECT_FLOAT_EQ(horizontal->getValue(), 1.0f);
    release(SVec2(400.0f, 20.0f));
    // Two reports reach the horizontal delegate, from the press and the move, and none reach the
    // vertical one.
    EXPECT_EQ(reportedAcross.size(), 2u);
    EXPECT_TRUE(reported.empty());
}

// Travel is the length minus the thumb minus the side padding. At 1.0 that is 100 - 100 = 0. At
// 0.97 with padding 2 + 2 it is 100 - 97 - 4 = -1.
TEST_F(ScrollBarDrag, ThumbThatCannotMoveKeepsTheValue) {
    // A thumb as long as the bar leaves no travel; one whose bar is padded across has less than none.
    struct Case {
        const char* what;
        float percentage;
        SRectF padding;
    };
    for (const Case& c : {Case{"as long as the bar", 1.0f, SRectF(0.0f)},
                          Case{"padded across", 0.97f, SRectF(2.0f, 0.0f, 2.0f, 0.0f)}}) {
        SCOPED_TRACE(c.what);
        // Only the reports made in this case are checked below.
        reported.clear();
        vertical->getStyle()->setPadding(c.padding);
        vertical->setPercentage(c.percentage);
        vertical->setValue(0.4f);
        // A frame lays the bar out again so that getTravel reflects the new padding and fraction.
        frame();
        EXPECT_LE(vertical->getTravel(), 0.0f);
        for (float y : {5.0f, 50.0f, 95.0f}) {
            // Presses at the top, the middle and the bottom, each followed by drags to both ends;
            // the value must stay 0.4 through all of them.
            press(onVertical(y), EMouseButton::Right);
            moveTo(SVec2(23.0f, 300.0f));
            moveTo(SVec2(23.0f, -300.0f));
            release(SVec2(23.0f, -300.0f), EMouseButton::Right);
            EXPECT_FLOAT_EQ(vertical->getValue(), 0.4f) << "pressed at " << y;
        }
        // The presses do report, and each report is a number, not NaN, equal to the kept 0.4.
        ASSERT_FALSE(reported.empty());
        for (float value : reported) {
            EXPECT_FALSE(std::isnan(value));
            EXPECT_FLOAT_EQ(value, 0.4f);
        }
        // With no travel, the thumb sits at the start of the bar whatever the stored value.
        EXPECT_FLOAT_EQ(thumbTop(), 0.0f);
    }
}

} // namespace
