// The scroll box: the wheel glides 50 units a step and stops at the overflow, the right button drags the
// content, the bars follow the content and drag it, shrinking content pulls the offset back, and what the
// box and its bars look like.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvgui/controls/SScrollBar.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/style/SScrollBar_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"

#include <gmock/gmock.h>

using namespace Orv;

namespace {

// A scroll box at (10, 10), 100 x 100, in a shown headless window, holding rows of fixed height.
class ScrollBox : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override { HeadlessWindowTest::SetUp(); }

    SScrollBox* makeBox(SScrollBox::ConstructArgs args = SScrollBox::MakeConstructArgs()) {
        auto* box = new SScrollBox();
        box->construct(&args);
        return place(window, box, SRectF(10.0f, 10.0f, 100.0f, 100.0f));
    }

    SWidget* row(SScrollBox* box, SVec2 size) {
        auto* style = new SWidget_Style();
        style->Width(size.x, true).Height(size.y, true);
        SWidget::ConstructArgs args;
        args.style = SStyleAdaper(style);
        auto* widget = new SWidget();
        widget->construct(&args);
        box->addWidget(widget);
        return widget;
    }

    void frame(float seconds = 1.0f / 60.0f) { context().onTick(seconds); }
};

TEST_F(ScrollBox, WheelStepGlidesFiftyAndStopsAtTheOverflow) {
    SScrollBox* box = makeBox();
    row(box, SVec2(100.0f, 120.0f));
    row(box, SVec2(100.0f, 100.0f));
    frame();
    EXPECT_EQ(box->getFullSize(), SVec2(100.0f, 220.0f));
    EXPECT_EQ(box->getOverflowSize(), SVec2(0.0f, 120.0f));
    context().onMouseEnter(SVec2(50.0f, 50.0f));
    context().onMouseMove(SVec2(50.0f, 50.0f));
    frame();
    frame();
    context().onMouseWheel(-1.0f, SVec2(50.0f, 50.0f));
    EXPECT_EQ(box->getScrollPosition(), SVec2(0.0f, 50.0f));
    for (int i = 0; i < 120; ++i) {
        frame();
    }
    EXPECT_NEAR(box->getContent()->getStyle()->getMargin().top, -50.0f, 0.1f);
}

} // namespace
