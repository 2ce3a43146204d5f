// The scroll box: the tree it builds for each bar layout, children that land in the content, the wheel
// gliding 50 units a step and stopping at the overflow, the right button dragging the content, the bars
// following and driving the content, content that shrinks pulling the offset back, widget XML and style
// sheets, and what a scrolled box with its bars looks like.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBar.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/xml/SWidgetBuilder.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

using namespace Orv;

namespace {

// Destroys a widget tree made by a test when the test ends.
struct BoxTreeGuard {
    // As in the scroll bar tests, root must be non-null and owned by no one else, since the guard
    // destroys its whole tree when the scope ends.
    SWidget* root;
    ~BoxTreeGuard() { root->destroyAll(true); }
};

// Allocates and constructs a box; the caller owns it until a guard or the window takes it.
SScrollBox* MakeBox(SScrollBox::ConstructArgs& args) {
    auto* box = new SScrollBox();
    box->construct(&args);
    return box;
}

// A plain widget of a fixed desired size.
SWidget* MakeRow(SVec2 size) {
    // Width and height are both marked, so the row keeps its fixed size; the tests use rows of
    // known size to create a known overflow.
    auto* style = new SWidget_Style();
    style->Width(size.x, true).Height(size.y, true);
    SWidget::ConstructArgs args;
    args.style = SStyleAdaper(style);
    auto* widget = new SWidget();
    widget->construct(&args);
    return widget;
}

// Returns null when the widget is not a W, so a failed ASSERT_NE after it reports a wrong tree
// shape.
template <typename W> W* As(SWidget* widget) {
    return dynamic_cast<W*>(widget);
}

// Compares the reflected class name exactly, so a subclass does not count as a match; a null
// widget gives false.
bool IsClass(const SWidget* widget, const char* name) {
    return widget != nullptr && std::strcmp(widget->getClass()->getName(), name) == 0;
}

class ScrollBoxTree : public ControlsTest::Fixture {};

// The defaults are overlaid bars, drag scrolling on, direction 1, which is ScrollVertical, and bar
// position 0. The built tree puts a content stack box inside a view that clips.
TEST_F(ScrollBoxTree, DefaultsAndTheContentAndView) {
    const SScrollBox_Style style;
    EXPECT_EQ(style.getBorder(), SRectF(0.0f));
    EXPECT_FALSE(style.isPropertyModified("m_Border", false).modified);

    SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
    EXPECT_TRUE(args.m_overlay_scroll_bar);
    EXPECT_TRUE(args.m_drag_scroll);
    EXPECT_EQ(args.m_scroll_direction, 1);
    EXPECT_EQ(args.m_scroll_bar_position, 0);
    EXPECT_NE(dynamic_cast<SScrollBox_Style*>(args.style.get()), nullptr);

    SScrollBox* box = MakeBox(args);
    BoxTreeGuard guard{box};
    EXPECT_EQ(box->getScrollDirection(), SScrollBox::ScrollVertical);
    SStackBox* content = box->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getDirection(), ELayoutDir::Vertical);
    EXPECT_EQ(content->getStyle()->getHAlign(), EHAlign::Fill);
    EXPECT_EQ(content->getStyle()->getVAlign(), EVAlign::Fill);
    EXPECT_EQ(content->getStyle()->getHClamp(), EClamp::NoClamp);
    EXPECT_EQ(content->getStyle()->getVClamp(), EClamp::NoClamp);
    EXPECT_EQ(content->getStyle()->getMargin(), SRectF(0.0f));
    SBox* view = box->getView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(content->getParent(), view);
    // The view clips to its bounds, which is what hides scrolled content outside the box in the
    // painting test.
    EXPECT_EQ(view->getStyle()->getClip(), EClipType::ClipToBounds);
    EXPECT_TRUE(view->getStyle()->getFill());
    EXPECT_EQ(view->getStyle()->getPadding(), SRectF(0.0f));
    // With no content there is nothing to scroll: the offset and the full size are both zero.
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
    EXPECT_EQ(box->getFullSize(), SVec2(0.0f, 0.0f));

    // The scroll direction also picks the content's layout direction: a horizontal box stacks its
    // content sideways.
    SScrollBox::ConstructArgs sideways = SScrollBox::MakeConstructArgs();
    sideways.ScrollDirection(SScrollBox::ScrollHorizontal);
    SScrollBox* horizontal = MakeBox(sideways);
    BoxTreeGuard sidewaysGuard{horizontal};
    EXPECT_EQ(horizontal->getContent()->getDirection(), ELayoutDir::Horizontal);
}

// Position 0 puts the bars after the view, position 1 before it, and any other value, here 2 and
// 7, builds no bars. The overlay flag only changes what is underneath.
TEST_F(ScrollBoxTree, BarsGoAfterOrBeforeTheViewOrNowhere) {
    struct Case {
        bool overlay;
        int position;
    };
    for (const Case& c :
         {Case{true, 0}, Case{true, 1}, Case{true, 2}, Case{false, 0}, Case{false, 1}, Case{false, 2}, Case{true, 7}}) {
        SCOPED_TRACE(testing::Message() << "overlay " << c.overlay << ", position " << c.position);
        SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
        args.OverlayScrollBar(c.overlay).ScrollBarPosition(c.position);
        SScrollBox* box = MakeBox(args);
        BoxTreeGuard guard{box};
        // Only positions 0 and 1 build bars.
        const bool bars = c.position == 0 || c.position == 1;
        ASSERT_EQ(box->getChildren().size(), 1);
        SWidget* root = box->getChild(0);

        // Points to the vertical box that stacks the row and the horizontal bar.
        SStackBox* column = nullptr;
        if (c.overlay) {
            // A plain box with the view under the bar frame.
            ASSERT_TRUE(IsClass(root, "SBox"));
            ASSERT_EQ(root->getChildren().size(), 2);
            EXPECT_EQ(root->getChild(0), box->getView());
            // In overlay mode the bar frame is the SBox's second child, laid over the view, with
            // no clamps along either axis.
            column = As<SVerticalBox>(root->getChild(1));
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(column->getStyle()->getHClamp(), EClamp::NoClamp);
            EXPECT_EQ(column->getStyle()->getVClamp(), EClamp::NoClamp);
        } else {
            column = As<SVerticalBox>(root);
            ASSERT_NE(column, nullptr);
        }
        ASSERT_EQ(column->getChildren().size(), bars ? 2 : 1);
        // With the bars before the view, the horizontal bar comes first in the column, which
        // pushes the row to index 1.
        const unsigned rowAt = c.position == 1 ? 1 : 0;
        auto* row = As<SHorizontalBox>(column->getChild(rowAt));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->getStyle()->getFill());
        ASSERT_EQ(row->getChildren().size(), bars ? 2 : 1);
        // The row's content slot sits beside the vertical bar, at index 1 when the bars come
        // first.
        SWidget* inRow = row->getChild(c.position == 1 ? 1 : 0);
        if (c.overlay) {
            // The placeholder beside the vertical bar: fills, measures nothing, is never hit.
            EXPECT_TRUE(IsClass(inRow, "SBox"));
            EXPECT_NE(inRow, box->getView());
            EXPECT_EQ(inRow->getStyle()->getVisibility(), EVisibility::HitTestInvisible);
            EXPECT_TRUE(inRow->getStyle()->getFill());
            EXPECT_EQ(inRow->getStyle()->getWidth(), 0.0f);
            EXPECT_EQ(inRow->getStyle()->getHeight(), 0.0f);
        } else {
            EXPECT_EQ(inRow, box->getView());
        }
        if (!bars) {
            EXPECT_EQ(box->getVerticalBar(), nullptr);
            EXPECT_EQ(box->getHorizontalBar(), nullptr);
            continue;
        }
        ASSERT_NE(box->getVerticalBar(), nullptr);
        ASSERT_NE(box->getHorizontalBar(), nullptr);
        EXPECT_TRUE(box->getVerticalBar()->isVertical());
        EXPECT_FALSE(box->getHorizontalBar()->isVertical());
        // Each bar sits on the far side of the content slot: after it for position 0, before it
        // for position 1.
        EXPECT_EQ(row->getChild(c.position == 1 ? 0 : 1), box->getVerticalBar());
        EXPECT_EQ(column->getChild(c.position == 1 ? 0 : 1), box->getHorizontalBar());
        // Without content both bars are collapsed from the start.
        EXPECT_EQ(box->getVerticalBar()->getStyle()->getVisibility(), EVisibility::Collapsed);
        EXPECT_EQ(box->getHorizontalBar()->getStyle()->getVisibility(), EVisibility::Collapsed);
    }
}

// Children given through the arguments or through addWidget go into the content stack box, not
// into the scroll box itself.
TEST_F(ScrollBoxTree, ChildrenLandInTheContent) {
    SWidget* first = MakeRow(SVec2(10.0f, 10.0f));
    SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
    // Adds first as a child through the arguments' operator[].
    args[first];
    SScrollBox* box = MakeBox(args);
    BoxTreeGuard guard{box};
    ASSERT_EQ(box->getContent()->getChildren().size(), 1);
    EXPECT_EQ(first->getParent(), box->getContent());

    SWidget* last = MakeRow(SVec2(10.0f, 20.0f));
    SWidget* front = MakeRow(SVec2(10.0f, 30.0f));
    box->addWidget(last);
    // The index 0 inserts front ahead of the existing rows, so last ends up at index 2.
    box->addWidget(front, 0);
    ASSERT_EQ(box->getContent()->getChildren().size(), 3);
    EXPECT_EQ(box->getContent()->getChild(0), front);
    EXPECT_EQ(box->getContent()->getChild(2), last);
    EXPECT_EQ(box->getChildren().size(), 1) << "the scroll box keeps its one frame child";

    // Clearing empties the content only; the detached rows are the caller's again.
    box->clearChildren();
    EXPECT_TRUE(box->getContent()->getChildren().empty());
    EXPECT_EQ(box->getContent()->getParent(), box->getView());
    EXPECT_EQ(box->getChildren().size(), 1);
    EXPECT_NE(box->getVerticalBar(), nullptr);
    // The chain runs bar, row, column, and then the overlay SBox, which is the box's only child;
    // so clearing left the bar frame in place.
    EXPECT_EQ(box->getVerticalBar()->getParent()->getParent()->getParent(), box->getChild(0));
    for (SWidget* row : {first, last, front}) {
        EXPECT_EQ(row->getParent(), nullptr);
        // The detached rows belong to the test, which frees them itself.
        row->destroyAll(true);
    }
}

// Both widgets are registered under SBorder, and their styles under SBorder_Style, so they can be
// built by name, as XML does.
TEST_F(ScrollBoxTree, ClassesAreRegisteredUnderTheBorder) {
    const struct {
        const char* name;
        const char* parent;
        const char* style;
    } classes[] = {{"SScrollBar", "SBorder", "SScrollBar_Style"}, {"SScrollBox", "SBorder", "SScrollBox_Style"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        SClass* record = SClassFactory::GetClass(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent);
        SClass* styleRecord = SClassFactory::GetClass(c.style);
        ASSERT_NE(styleRecord, nullptr);
        EXPECT_STREQ(styleRecord->getParent()->getName(), "SBorder_Style");
        // Made by name with the class's own default arguments.
        auto* widget = dynamic_cast<SWidget*>(record->newInstance());
        ASSERT_NE(widget, nullptr);
        SAbstractConstructArgs* args = widget->newConstructArgs();
        widget->construct(args);
        delete args;
        EXPECT_STREQ(widget->getStyleRaw()->getClass()->getName(), c.style);
        widget->destroyAll(true);
    }
}

// XML attributes set the box's style, and child elements go into the content, in document order.
TEST_F(ScrollBoxTree, WidgetXmlPutsItsChildrenInTheContent) {
    SWidget* root = SWidgetBuilder::Parse(U8String("<SScrollBox border=\"2\">"
                                                   "  <SBox height=\"300\"/>"
                                                   "  <SBorder/>"
                                                   "</SScrollBox>"),
                                          nullptr);
    ASSERT_NE(root, nullptr);
    BoxTreeGuard guard{root};
    auto* box = As<SScrollBox>(root);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getStyle()->getBorder(), SRectF(2.0f));
    ASSERT_EQ(box->getContent()->getChildren().size(), 2);
    EXPECT_TRUE(IsClass(box->getContent()->getChild(0), "SBox"));
    EXPECT_EQ(box->getContent()->getChild(0)->getStyle()->getHeight(), 300.0f);
    EXPECT_TRUE(IsClass(box->getContent()->getChild(1), "SBorder"));
    ASSERT_NE(box->getVerticalBar(), nullptr);
}

// The sheet has to reach the box, both bars and their thumbs. The thumb rule is a descendant
// selector, SScrollBar SButtonBox.
TEST_F(ScrollBoxTree, StyleSheetsReachTheBoxItsBarsAndThumbs) {
    SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
    SScrollBox* box = MakeBox(args);
    BoxTreeGuard guard{box};
    // Adds the box to the window before the sheet is set.
    window().addWidget(box);
    box->setStyleSheet(U8String("SScrollBox { border: 3; } SScrollBar { background-color: red; width: 9; }"
                                " SScrollBar SButtonBox { border-radius: 1; }"));
    EXPECT_EQ(box->getStyle()->getBorder(), SRectF(3.0f));
    for (SScrollBar* bar : {box->getVerticalBar(), box->getHorizontalBar()}) {
        EXPECT_EQ(bar->getStyle()->getBackgroundColor(), SColorF::Red);
        EXPECT_EQ(bar->getStyle()->getWidth(), 9.0f);
        // The marked clamps stay.
        EXPECT_EQ(bar->getStyle()->getHClamp(), EClamp::NoClamp);
        // The descendant rule reaches the thumbs, and the radius of 1 replaces the default rounded
        // corners.
        EXPECT_EQ(bar->getHandle()->getStyle()->getBorderRadius(), SRectCornerF(1.0f));
    }
}

// A scroll box at (10, 10), 100 x 100, in a shown headless window.
class ScrollBox : public GuiTest::HeadlessWindowTest {
protected:
    // Every box in this fixture covers window x 10 to 110 and y 10 to 110, unless a test places
    // one itself.
    SScrollBox* makeBox(SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs()) {
        return place(window, MakeBox(args), SRectF(10.0f, 10.0f, 100.0f, 100.0f));
    }
    // Adds a fixed-size row to the content and returns it, so a test can resize it later.
    SWidget* row(SScrollBox* box, SVec2 size) {
        SWidget* widget = MakeRow(size);
        box->addWidget(widget);
        return widget;
    }
    // Shows the box and brings the pointer over its middle.
    void start() {
        // The first frame lays out the box and its content before the pointer enters.
        frame();
        context().onMouseEnter(kMiddle);
        moveTo(kMiddle);
    }

    // The default length is one 60 Hz frame; longer frames let the easing finish all at once.
    void frame(float seconds = 1.0f / 60.0f) { context().onTick(seconds); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    // The wheel turns where the pointer last went.
    void moveTo(SVec2 at) {
        // Stored so that wheel turns at the last place the pointer went.
        pointer = at;
        context().onMouseMove(at);
        frame();
        frame();
    }
    // A wheel step followed by a single frame. The easing starts in that frame, so the margin has
    // already moved by the time wheel returns.
    void wheel(float step) {
        context().onMouseWheel(step, pointer);
        frame();
    }
    void press(SVec2 at, EMouseButton button) {
        moveTo(at);
        context().onMouseDown(button, at);
        frame();
    }
    void release(SVec2 at, EMouseButton button) {
        context().onMouseUp(button, at);
        frame();
    }
    // The scroll offset shows as a negative margin on the content; top and left read it straight
    // from the style.
    static float top(const SScrollBox* box) { return box->getContent()->getStyle()->getMargin().top; }
    static float left(const SScrollBox* box) { return box->getContent()->getStyle()->getMargin().left; }

    // The middle point lies inside the box, which spans 10 to 110 on both axes.
    const SVec2 kMiddle = SVec2(50.0f, 50.0f);
    SVec2 pointer = SVec2(50.0f, 50.0f);
};

// Rows of 120 and 100 give content 220 high in a view 100 high, so the overflow along y is 120.
TEST_F(ScrollBox, WheelStepGlidesFiftyAndStopsAtTheOverflow) {
    SScrollBox* box = makeBox();
    row(box, SVec2(100.0f, 120.0f));
    row(box, SVec2(100.0f, 100.0f));
    start();
    EXPECT_EQ(box->getFullSize(), SVec2(100.0f, 220.0f));
    EXPECT_EQ(box->getOverflowSize(), SVec2(0.0f, 120.0f));

    wheel(-1.0f);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 50.0f)) << "a step down targets 50 further at once";
    // The wheel's frame covered a sixth of the way: dt x 10 of what is left per frame.
    EXPECT_NEAR(top(box), -50.0f / 6.0f, 1e-3f);
    frame();
    EXPECT_NEAR(top(box), -50.0f / 6.0f - (50.0f - 50.0f / 6.0f) / 6.0f, 1e-3f);
    frames(60);
    EXPECT_NEAR(top(box), -50.0f, 0.1f);
    EXPECT_GT(top(box), -50.0f) << "the glide stops short of the target, without snapping";
    const float rested = top(box);
    frames(10);
    EXPECT_EQ(top(box), rested) << "within 0.1 the glide has stopped";

    // More steps than there is overflow: the target stops at 120.
    for (int i = 0; i < 4; ++i) {
        wheel(-1.0f);
    }
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 120.0f));
    frames(90);
    EXPECT_NEAR(top(box), -120.0f, 0.1f);
    // A step up takes 50 off the target: 120 - 50 = 70.
    wheel(1.0f);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 70.0f));

    // A long frame covers the whole way at once (the share is clamped to 1).
    frame(0.5f);
    EXPECT_EQ(top(box), -70.0f);
}

// A row of 80 in a view of 100 gives an overflow of -20. There is nothing to scroll, so the wheel
// and setScrollPosition both end at 0, and the bar stays collapsed.
TEST_F(ScrollBox, ShortContentDoesNotScroll) {
    SScrollBox* box = makeBox();
    row(box, SVec2(100.0f, 80.0f));
    start();
    EXPECT_EQ(box->getOverflowSize(), SVec2(0.0f, -20.0f));
    wheel(-1.0f);
    frames(30);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
    EXPECT_EQ(top(box), 0.0f);
    box->setScrollPosition(SVec2(0.0f, 30.0f), false);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
    EXPECT_EQ(box->getVerticalBar()->getStyle()->getVisibility(), EVisibility::Collapsed);
}

// A row of 101 gives one unit of overflow. The bar stays collapsed, yet the box still scrolls,
// clamping the request of 5 down to 1.
TEST_F(ScrollBox, OnePixelOfOverflowScrollsWithoutABar) {
    SScrollBox* box = makeBox();
    row(box, SVec2(100.0f, 101.0f));
    start();
    EXPECT_EQ(box->getOverflowSize().y, 1.0f);
    EXPECT_EQ(box->getVerticalBar()->getStyle()->getVisibility(), EVisibility::Collapsed);
    box->setScrollPosition(SVec2(0.0f, 5.0f), false);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 1.0f));
    EXPECT_EQ(top(box), -1.0f) << "not eased: at once";
    frame();
    // After a frame, the layout places the content one unit up inside the view.
    EXPECT_EQ(box->getContent()->getGeometry().getLocalPosition().y, -1.0f);
}

// With direction 0, three rows of 100 x 50 stack sideways into content 300 wide and 50 high, and a
// step moves x by 50. Directions 1 and 2 use rows of 300 x 300 and move y.
TEST_F(ScrollBox, TheWheelFollowsTheScrollDirection) {
    struct Case {
        int direction;
        SVec2 row;
        SVec2 afterStep;
    };
    // The wheel reports on y only; a horizontal box turns it sideways, a box scrolling both ways keeps it.
    for (const Case& c :
         {Case{0, SVec2(100.0f, 50.0f), SVec2(50.0f, 0.0f)}, Case{1, SVec2(300.0f, 300.0f), SVec2(0.0f, 50.0f)},
          Case{2, SVec2(300.0f, 300.0f), SVec2(0.0f, 50.0f)}}) {
        SCOPED_TRACE(c.direction);
        SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
        args.ScrollDirection(c.direction);
        SScrollBox* box = makeBox(args);
        for (int i = 0; i < 3; ++i) {
            row(box, c.row);
        }
        start();
        wheel(-1.0f);
        EXPECT_EQ(box->getScrollPosition(), c.afterStep);
        frames(90);
        EXPECT_NEAR(left(box), -c.afterStep.x, 0.1f);
        EXPECT_NEAR(top(box), -c.afterStep.y, 0.1f);
        // Each case's box is destroyed, and a frame runs, before the next case places a new box in
        // the same spot.
        box->destroyAll(false);
        frame();
    }
}

// With no easing, the margin is set at once to (-30, -40). The eased request of (-5, 1000) is
// clamped to 0 .. 200, since 300 - 100 = 200 on each axis, but its margin only moves in later
// frames.
TEST_F(ScrollBox, AnAxisThatDoesNotScrollIsResetAtOnce) {
    SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
    args.ScrollDirection(SScrollBox::ScrollBoth);
    SScrollBox* box = makeBox(args);
    row(box, SVec2(300.0f, 300.0f));
    start();
    box->setScrollPosition(SVec2(30.0f, 40.0f), false);
    EXPECT_EQ(box->getScrollPosition(), SVec2(30.0f, 40.0f));
    EXPECT_EQ(box->getContent()->getStyle()->getMargin(), SRectF(-30.0f, -40.0f, 0.0f, 0.0f));
    box->setScrollPosition(SVec2(-5.0f, 1000.0f), true);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 200.0f)) << "clamped to 0 .. overflow";
    EXPECT_EQ(left(box), -30.0f) << "eased: the margin follows in the frames";

    // A vertical box holding wide content: x stays 0 and its margin is set at once, eased or not.
    SScrollBox* vertical =
        place(window, MakeBox(SScrollBox::MakeConstructArgs().ScrollDirection(1)), SRectF(120.0f, 10.0f, 60.0f, 60.0f));
    row(vertical, SVec2(300.0f, 300.0f));
    frame();
    // A margin set by hand to left -20 must be put back to 0 by the next scroll, even an eased
    // one. The top stays 0 because no frame has run yet to ease toward 40.
    vertical->getContent()->getStyle()->setMargin(SRectF(-20.0f, 0.0f, 0.0f, 0.0f));
    vertical->setScrollPosition(SVec2(30.0f, 40.0f), true);
    EXPECT_EQ(vertical->getScrollPosition(), SVec2(0.0f, 40.0f));
    EXPECT_EQ(left(vertical), 0.0f);
    EXPECT_EQ(top(vertical), 0.0f);
}

// The drag offset is measured from the press point and the offset at the press. From 20 pressed at
// y 80, a move to y 30 gives 20 + 50 = 70. A move to y 400 gives 20 - 320, clamped to 0. A move to
// y 60 gives 20 + 20 = 40, even after the clamp.
TEST_F(ScrollBox, RightButtonDragsTheContent) {
    SScrollBox* box = makeBox();
    row(box, SVec2(100.0f, 300.0f));
    start();
    box->setScrollPosition(SVec2(0.0f, 20.0f), false);
    frame();

    press(SVec2(50.0f, 80.0f), EMouseButton::Right);
    EXPECT_TRUE(box->isDragScrolling());
    moveTo(SVec2(50.0f, 30.0f));
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 70.0f)) << "the content follows the pointer up";
    EXPECT_EQ(top(box), -70.0f) << "not eased";
    moveTo(SVec2(70.0f, 400.0f)); // outside the box: the capture keeps the moves coming
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
    moveTo(SVec2(50.0f, 60.0f));
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 40.0f));
    // While dragging, the wheel is left alone.
    wheel(-1.0f);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 40.0f));
    release(SVec2(50.0f, 60.0f), EMouseButton::Right);
    EXPECT_FALSE(box->isDragScrolling());
    moveTo(SVec2(50.0f, 20.0f));
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 40.0f)) << "released: moves do not scroll";

    // The left button does not drag.
    press(SVec2(50.0f, 80.0f), EMouseButton::Left);
    EXPECT_FALSE(box->isDragScrolling());
    moveTo(SVec2(50.0f, 30.0f));
    release(SVec2(50.0f, 30.0f), EMouseButton::Left);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 40.0f));
}

// A right drag that starts over a button scrolls the content without clicking it, while a left
// press and release still click that button.
TEST_F(ScrollBox, RightButtonDragsThroughButtonsInTheContent) {
    SScrollBox* box = makeBox();
    int clicks = 0;
    SButtonBox::ConstructArgs buttonArgs = SButtonBox::MakeConstructArgs();
    buttonArgs.MouseClick([&](const SPointerEvent&) { ++clicks; });
    // The default button arguments are expected to carry a button box style, which is given a
    // marked height of 300 so the content overflows.
    static_cast<SButtonBox_Style*>(buttonArgs.style.get())->Height(300.0f, true);
    auto* button = new SButtonBox();
    button->construct(&buttonArgs);
    box->addWidget(button);
    start();
    press(SVec2(50.0f, 80.0f), EMouseButton::Right);
    EXPECT_TRUE(box->isDragScrolling());
    moveTo(SVec2(50.0f, 30.0f));
    release(SVec2(50.0f, 30.0f), EMouseButton::Right);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 50.0f));
    EXPECT_EQ(clicks, 0);
    // The left button still belongs to the button.
    press(SVec2(50.0f, 30.0f), EMouseButton::Left);
    release(SVec2(50.0f, 30.0f), EMouseButton::Left);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 50.0f));
}

// With dragging off, a right press does not scroll, but the wheel still does.
TEST_F(ScrollBox, DraggingCanBeSwitchedOff) {
    SScrollBox* box = makeBox(SScrollBox::MakeConstructArgs().DragScroll(false));
    row(box, SVec2(100.0f, 300.0f));
    start();
    press(SVec2(50.0f, 80.0f), EMouseButton::Right);
    EXPECT_FALSE(box->isDragScrolling());
    moveTo(SVec2(50.0f, 30.0f));
    release(SVec2(50.0f, 30.0f), EMouseButton::Right);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
    wheel(-1.0f);
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 50.0f)) << "the wheel still scrolls";
}

// Content of 400 in a view of 100 gives a thumb fraction of 100 / 400 = 0.25 and an overflow of
// 300. The overlaid bar takes window x 104 to 110.
TEST_F(ScrollBox, TheBarFollowsTheContentAndDrivesIt) {
    SScrollBox* box = makeBox();
    row(box, SVec2(100.0f, 400.0f));
    start();
    SScrollBar* bar = box->getVerticalBar();
    EXPECT_EQ(bar->getStyle()->getVisibility(), EVisibility::Visible);
    EXPECT_EQ(box->getHorizontalBar()->getStyle()->getVisibility(), EVisibility::Collapsed);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 0.25f);
    // Overlaid after the content: the right 6 units of the box, over its whole height.
    EXPECT_EQ(bar->getGeometry().getAbsolutePosition(), SVec2(104.0f, 10.0f));
    EXPECT_EQ(bar->getGeometry().getSize(), SVec2(6.0f, 100.0f));

    // An offset of 150 out of 300 sets the bar's value to 0.5, without easing.
    box->setScrollPosition(SVec2(0.0f, 150.0f), false);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.5f);
    frame();
    // A thumb 25 long with a travel of 75, half way.
    EXPECT_FLOAT_EQ(bar->getHandle()->getGeometry().getLocalPosition().y, 37.5f);

    // A press on the track below the thumb centres it there; the content follows at once.
    press(SVec2(107.0f, 90.0f), EMouseButton::Left);
    EXPECT_FLOAT_EQ(bar->getValue(), 67.5f / 75.0f);
    EXPECT_FLOAT_EQ(box->getScrollPosition().y, 300.0f * 67.5f / 75.0f);
    EXPECT_FLOAT_EQ(top(box), -300.0f * 67.5f / 75.0f);
    // Dragging far below clamps the value to 1, which scrolls the content to the full 300.
    moveTo(SVec2(107.0f, 500.0f));
    EXPECT_FLOAT_EQ(box->getScrollPosition().y, 300.0f);
    release(SVec2(107.0f, 500.0f), EMouseButton::Left);

    // The content under the bar still takes the wheel.
    moveTo(SVec2(60.0f, 50.0f));
    // A step up from 300 targets 250, and the bar's value follows at once as 250 / 300.
    wheel(1.0f);
    EXPECT_FLOAT_EQ(box->getScrollPosition().y, 250.0f);
    EXPECT_FLOAT_EQ(bar->getValue(), 250.0f / 300.0f);
}

// Non-overlaid bars take room from the view. Both are 6 thick: the horizontal one is on top at
// (10, 10), and the vertical one is on the left, below it, at (10, 16). That leaves the view 94 x
// 94, so content of 300 overflows by 206 on each axis.
TEST_F(ScrollBox, BarsBesideTheViewTakeRoom) {
    SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
    args.OverlayScrollBar(false).ScrollDirection(SScrollBox::ScrollBoth).ScrollBarPosition(SScrollBox::BarsBefore);
    SScrollBox* box = makeBox(args);
    row(box, SVec2(300.0f, 300.0f));
    start();
    // Both bars before the view: the vertical one on the left, the horizontal one on top.
    EXPECT_EQ(box->getVerticalBar()->getGeometry().getAbsolutePosition(), SVec2(10.0f, 16.0f));
    EXPECT_EQ(box->getHorizontalBar()->getGeometry().getAbsolutePosition(), SVec2(10.0f, 10.0f));
    EXPECT_EQ(box->getView()->getGeometry().getAbsolutePosition(), SVec2(16.0f, 16.0f));
    EXPECT_EQ(box->getView()->getGeometry().getSize(), SVec2(94.0f, 94.0f));
    EXPECT_EQ(box->getOverflowSize(), SVec2(206.0f, 206.0f));
    // The bars appeared after the first layout and narrowed the view: their thumbs follow the second.
    EXPECT_FLOAT_EQ(box->getHorizontalBar()->getPercentage(), 1.0f - 206.0f / 300.0f);
    frame();
    // The horizontal bar spans the box's full 100 and the vertical one only 94, so each thumb is
    // its bar's length times 94 / 300.
    EXPECT_NEAR(box->getHorizontalBar()->getHandle()->getGeometry().getSize().x, 100.0f * (1.0f - 206.0f / 300.0f),
                1e-3f);
    EXPECT_NEAR(box->getVerticalBar()->getHandle()->getGeometry().getSize().y, 94.0f * (1.0f - 206.0f / 300.0f), 1e-3f);
}

// Scrolled to 280 of an overflow of 300, the row then shrinks to 250, which gives an overflow of
// 150. Both the offset and the margin jump to that new end without easing, and the bar sits at 1.
TEST_F(ScrollBox, ShrinkingContentPullsTheOffsetBack) {
    SScrollBox* box = makeBox();
    SWidget* tall = row(box, SVec2(100.0f, 400.0f));
    start();
    box->setScrollPosition(SVec2(0.0f, 280.0f), false);
    frame();
    tall->getStyle()->setHeight(250.0f);
    frame();
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 150.0f)) << "the new end, at once";
    EXPECT_EQ(top(box), -150.0f);
    EXPECT_FLOAT_EQ(box->getVerticalBar()->getValue(), 1.0f);

    // Shorter than the view: back to the start and no bar.
    tall->getStyle()->setHeight(60.0f);
    frame();
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 0.0f));
    EXPECT_EQ(top(box), 0.0f);
    EXPECT_EQ(box->getVerticalBar()->getStyle()->getVisibility(), EVisibility::Collapsed);
}

// Rows of solid colour, each 50 high and 150 wide, in a box scrolling both ways.
TEST_F(ScrollBox, PaintsTheScrolledContentClippedUnderItsBars) {
    // Six rows of 50 give content 150 x 300, which overflows the 100 x 100 view by 50 in x and 200
    // in y.
    SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs();
    args.ScrollDirection(SScrollBox::ScrollBoth);
    SScrollBox* box = makeBox(args);
    // The box's own background is white, which is why the blends below are computed from the
    // pixels actually read rather than from fixed colours.
    box->getStyle()->setBackgroundColor(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    const SColorF colours[] = {SColorF(1.0f, 0.0f, 0.0f, 1.0f), SColorF(0.0f, 0.0f, 1.0f, 1.0f)};
    for (int i = 0; i < 6; ++i) {
        SBorder::ConstructArgs rowArgs = SBorder::MakeConstructArgs();
        auto* style = static_cast<SBorder_Style*>(rowArgs.style.get());
        style->Border(SRectF(0.0f), true).BackgroundColor(colours[i % 2], true).Width(150.0f, true).Height(50.0f, true);
        auto* rowWidget = new SBorder();
        rowWidget->construct(&rowArgs);
        box->addWidget(rowWidget);
    }
    start();
    // The pointer away from the bars, so that their thumbs show their normal colour.
    moveTo(SVec2(150.0f, 115.0f));
    // Not eased, and three frames follow so the layout and painting are current before the
    // read-back.
    box->setScrollPosition(SVec2(20.0f, 75.0f), false);
    frames(3);
    const TestSupport::Picture picture = readBack("scroll_box_scrolled");

    // Content y 75 is at window y 10: the second (blue) row, then the third (red) from window y 35.
    EXPECT_TRUE(TestSupport::Near(picture.at(50, 20), {0, 0, 255, 255}, 2));
    EXPECT_TRUE(TestSupport::Near(picture.at(50, 60), {255, 0, 0, 255}, 2));
    // Rows 150 wide scrolled by 20: they end at window x 140, clipped at the box's right edge (110).
    EXPECT_EQ(picture.at(115, 20).a, 0) << "nothing outside the box";
    EXPECT_EQ(picture.at(50, 113).a, 0) << "nothing below the box";
    EXPECT_EQ(picture.at(5, 50).a, 0) << "nothing left of the box";

    // The bars lie over the view, which stays 100 x 100: the vertical bar is the right 6 units.
    SScrollBar* vertical = box->getVerticalBar();
    SScrollBar* horizontal = box->getHorizontalBar();
    ASSERT_EQ(vertical->getStyle()->getVisibility(), EVisibility::Visible);
    ASSERT_EQ(horizontal->getStyle()->getVisibility(), EVisibility::Visible);
    const SVec2 thumb = vertical->getHandle()->getGeometry().getAbsolutePosition();
    const SVec2 thumbSize = vertical->getHandle()->getGeometry().getSize();
    // A thumb longer than 10 makes sure that its midpoint, and a point 4 past its end, are real
    // thumb and track pixels.
    ASSERT_GT(thumbSize.y, 10.0f);
    // The thumb: black at alpha 0.2 over the row; the track beside it: white at alpha 0.15 over the row.
    const auto mid = [](float at, float length) { return static_cast<unsigned>(at + length / 2.0f); };
    const TestSupport::Rgba onThumb = picture.at(mid(thumb.x, thumbSize.x), mid(thumb.y, thumbSize.y));
    // A point on the track 4 units below the thumb; the offset of 75 of 200 leaves track below the
    // thumb.
    const unsigned trackY = static_cast<unsigned>(thumb.y + thumbSize.y + 4.0f);
    const TestSupport::Rgba onTrack = picture.at(mid(thumb.x, thumbSize.x), trackY);
    SCOPED_TRACE(testing::Message() << "thumb at " << thumb.x << ", " << thumb.y << " size " << thumbSize.x << " x "
                                    << thumbSize.y);
    const TestSupport::Rgba rowUnderThumb = picture.at(50, mid(thumb.y, thumbSize.y));
    const TestSupport::Rgba rowUnderTrack = picture.at(50, trackY);
    // Blends a grey level over a pixel with the given alpha, channel by channel, rounding to the
    // nearest value and giving an opaque result.
    const auto blend = [](const TestSupport::Rgba& under, int over, float alpha) {
        const auto channel = [&](uint8_t c) {
            return static_cast<uint8_t>(std::lround(c * (1 - alpha) + over * alpha));
        };
        return TestSupport::Rgba{channel(under.r), channel(under.g), channel(under.b), 255};
    };
    // The thumb lies over the track.
    EXPECT_TRUE(TestSupport::Near(onThumb, blend(blend(rowUnderThumb, 255, 0.15f), 0, 0.2f), 3));
    EXPECT_TRUE(TestSupport::Near(onTrack, blend(rowUnderTrack, 255, 0.15f), 3));
    // The horizontal bar along the bottom: its track lightens the row under it.
    const TestSupport::Rgba bottomRow = picture.at(90, 100);
    // The sample at y 107 may fall on the horizontal track or on its thumb, so either blend is
    // accepted.
    EXPECT_TRUE(TestSupport::Near(picture.at(90, 107), blend(bottomRow, 255, 0.15f), 3) ||
                TestSupport::Near(picture.at(90, 107), blend(bottomRow, 0, 0.2f), 3));
}

} // namespace
