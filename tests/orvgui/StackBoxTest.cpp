// Stack boxes: children one after another along the axis with their margins, fill children sharing what
// the others leave by their ratios, alignment and clamping across the axis, and the measured size.

#include "tests/orvgui/ControlsTestSupport.h"

#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SStackBox_Style.h"

#include <vector>

using namespace Orv;
using ControlsTest::Leaf;
using ControlsTest::Placed;

namespace {

constexpr auto Visible = EVisibility::Visible;
// Collapsed children are the ones these cases expect to be neither placed nor counted in the
// measured size.
constexpr auto Collapsed = EVisibility::Collapsed;

// Fixture that builds stack boxes with a chosen axis, padding and clamps; each looping case
// detaches its box with removeFromParent before the next box is built.
class StackBox : public ControlsTest::Fixture {
protected:
    // The box comes from its subclass's construct arguments, so the arguments carry the direction.
    // Padding and both clamps are set on the style before the box is made. Both clamps default to
    // PositionAndSize, which the alignment cases show keeping a child's position and size inside
    // the box across the axis.
    SStackBox* stack(ELayoutDir direction, SRectF padding, EClamp hClamp = EClamp::PositionAndSize,
                     EClamp vClamp = EClamp::PositionAndSize) {
        SStackBox::ConstructArgs args = direction == ELayoutDir::Horizontal ? SHorizontalBox::MakeConstructArgs()
                                                                            : SVerticalBox::MakeConstructArgs();
        // The style arrives through the generic arguments as a base pointer; the cast reaches the
        // chained stack-box setters, each called with true.
        static_cast<SStackBox_Style*>(args.style.get())
            ->Padding(padding, true)
            .HClamp(hClamp, true)
            .VClamp(vClamp, true);
        // Both subclasses are returned as the shared SStackBox base so rows and columns are
        // handled through one type.
        return direction == ELayoutDir::Horizontal ? static_cast<SStackBox*>(make<SHorizontalBox>(args))
                                                   : static_cast<SStackBox*>(make<SVerticalBox>(args));
    }
};

// A child of a fixed size along the axis, filling across.
Leaf Fixed(float length, float across = 8, SRectF margin = SRectF(0)) {
    // size.x is the length along a row; the measuring test swaps x and y for columns, and the
    // other tests use Fixed only in rows.
    Leaf leaf;
    leaf.size = SVec2(length, across);
    leaf.margin = margin;
    return leaf;
}

// A fill child keeps a desired size of 1 by 8. That size counts in the measured size even though
// layout gives the child a ratio share of the room the others leave.
Leaf Filling(float ratio, SRectF margin = SRectF(0)) {
    Leaf leaf;
    leaf.size = SVec2(1, 8);
    leaf.fill = true;
    leaf.ratio = ratio;
    leaf.margin = margin;
    return leaf;
}

// Takes the leaf by value and returns a collapsed copy, so it wraps either Fixed or Filling.
Leaf Hidden(Leaf leaf) {
    leaf.visibility = Collapsed;
    return leaf;
}

TEST_F(StackBox, ChildrenFollowEachOtherAndFillChildrenShareTheRest) {
    struct Case {
        const char* what;
        float boxWidth;
        SRectF padding;
        std::vector<Leaf> children;
        // Positions and widths only; heights are not checked in this test.
        std::vector<float> x; // of the children that are placed, in order
        std::vector<float> w;
    };
    // Fill ratios 1 and 3 beside a fixed child: 400 minus the fixed 100 leaves 300, split 1:3 into
    // 75 and 225, so the fill children start at 100 and 100+75=175. Margins case, with SRectF read
    // as left, top, right, bottom: the axis margins 2+3+1+4 and the fixed 10 and 20 use 40,
    // leaving 100-40=60 for the fill child. That child starts at 2+10+3+1=16 and the last child at
    // 16+60+4=80.
    const Case cases[] = {
        {"fixed children after the padding",
         70,
         SRectF(5),
         {Fixed(10), Fixed(20), Fixed(30)},
         {5, 15, 35},
         {10, 20, 30}},
        {"fill ratios 1 and 3 beside a fixed child",
         400,
         SRectF(0),
         {Fixed(100), Filling(1), Filling(3)},
         {0, 100, 175},
         {100, 75, 225}},
        {"margins along the axis come between the children and out of the shared room",
         100,
         SRectF(0),
         {Fixed(10, 8, SRectF(2, 0, 3, 0)), Filling(1, SRectF(1, 0, 4, 0)), Fixed(20)},
         {2, 16, 80},
         {10, 60, 20}},
        {"too little room: the fill child gets 0 and the next ones lie past the end",
         50,
         SRectF(0),
         {Fixed(60), Filling(1), Fixed(30)},
         {0, 60, 60},
         {60, 0, 30}},
        {"ratio 0 on every fill child gives them nothing",
         100,
         SRectF(0),
         {Filling(0), Fixed(10), Filling(0)},
         {0, 0, 10},
         {0, 10, 0}},
        {"a collapsed child takes no room",
         100,
         SRectF(0),
         {Fixed(10), Hidden(Fixed(50)), Fixed(20)},
         {0, 10},
         {10, 20}},
        {"a collapsed first child keeps the padding before the first visible one",
         100,
         SRectF(5),
         {Hidden(Fixed(50)), Fixed(20)},
         {5},
         {20}},
        {"a collapsed fill child takes no share", 100, SRectF(0), {Hidden(Filling(3)), Filling(1)}, {0}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Padding comes from the case; both clamps keep their PositionAndSize default.
        SStackBox* box = stack(ELayoutDir::Horizontal, c.padding);
        std::vector<SWidget*> placedChildren;
        for (const Leaf& item : c.children) {
            // Every child is added, collapsed ones too, so a collapsed child stays in the box yet
            // must not be placed.
            SWidget* child = leaf(box, item);
            // Only non-collapsed children are collected, matching the case's x and w lists index
            // for index.
            if (item.visibility != Collapsed) {
                placedChildren.push_back(child);
            }
        }
        // The 40 height plays no part. In the short case the fixed 60 already exceeds 50, so the
        // fill child gets width 0 at x 60, and the 30 child also starts at 60, past the end.
        layout(box, SVec2(c.boxWidth, 40));
        // A count mismatch stops the case before the loop indexes past the expected lists.
        ASSERT_EQ(placedChildren.size(), c.x.size());
        for (size_t i = 0; i < placedChildren.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(placed(placedChildren[i]).x, c.x[i]);
            EXPECT_EQ(placed(placedChildren[i]).w, c.w[i]);
        }
        box->removeFromParent();
    }
}

// A collapsed child keeps whatever position and size it had before layout.
TEST_F(StackBox, ACollapsedChildIsNeitherPlacedNorSized) {
    SStackBox* box = stack(ELayoutDir::Horizontal, SRectF(0));
    SWidget* hidden = leaf(box, Hidden(Fixed(50)));
    // Size and position are set by hand first, so the expectation shows layout wrote neither.
    hidden->setSize(SVec2(3, 4));
    hidden->setPosition(SVec2(7, 9));
    leaf(box, Fixed(10));
    layout(box, SVec2(100, 40));
    EXPECT_EQ(placed(hidden), (Placed{7, 9, 3, 4}));
}

TEST_F(StackBox, AlignmentAcrossTheAxisUsesTheChildsCrossAlignmentOnly) {
    constexpr auto No = EClamp::NoClamp;
    constexpr auto Pos = EClamp::Position;
    constexpr auto Both = EClamp::PositionAndSize;
    // Each case lays out one child in a 20 by 20 box and checks its full placement. SRectF with
    // four values reads left, top, right, bottom, as the expected numbers show.
    struct Case {
        const char* what;
        ELayoutDir direction;
        SRectF padding;
        EClamp hClamp, vClamp;
        Leaf child;
        Placed expected;
    };
    // Centring places the child at half the free room, counting only the child's own size, plus
    // the full difference of top and bottom margins and paddings: (20-10)/2 + (4-0) = 9, and
    // (20-4)/2 + (6-2) = 12. With PositionAndSize the tall 40 child is cut to 20-1-1 = 18 at y 1.
    // With NoClamp it sits at (20-40)/2 = -10. With Position only it moves to y 1 but keeps 40.
    const Case cases[] = {
        {"row: fill across inside padding and margins",
         ELayoutDir::Horizontal,
         SRectF(0, 2, 0, 3),
         Both,
         Both,
         {SVec2(10, 5), SRectF(0, 1, 0, 4)},
         {0, 3, 10, 20 - 2 - 3 - 1 - 4}},
        {"row: top",
         ELayoutDir::Horizontal,
         SRectF(0, 2, 0, 3),
         Both,
         Both,
         {SVec2(10, 5), SRectF(0, 1, 0, 4), EHAlign::Fill, EVAlign::Top},
         {0, 3, 10, 5}},
        {"row: bottom",
         ELayoutDir::Horizontal,
         SRectF(0, 2, 0, 3),
         Both,
         Both,
         {SVec2(10, 5), SRectF(0, 1, 0, 4), EHAlign::Fill, EVAlign::Bottom},
         {0, 20 - 5 - 4 - 3, 10, 5}},
        {"row: centring takes the full differences of margins and paddings",
         ELayoutDir::Horizontal,
         SRectF(0),
         Both,
         Both,
         {SVec2(10, 10), SRectF(0, 4, 0, 0), EHAlign::Fill, EVAlign::Center},
         {0, 9, 10, 10}},
        {"row: centring with padding differences",
         ELayoutDir::Horizontal,
         SRectF(0, 6, 0, 2),
         Both,
         Both,
         {SVec2(10, 4), SRectF(0), EHAlign::Fill, EVAlign::Center},
         {0, 8 + 4, 10, 4}},
        {"row: the child's horizontal alignment is ignored",
         ELayoutDir::Horizontal,
         SRectF(0),
         Both,
         Both,
         {SVec2(10, 4), SRectF(0), EHAlign::Right, EVAlign::Fill},
         {0, 0, 10, 20}},
        {"row: a tall centred child is clamped by the box's vertical clamp",
         ELayoutDir::Horizontal,
         SRectF(1),
         No,
         Both,
         {SVec2(10, 40), SRectF(0), EHAlign::Fill, EVAlign::Center},
         {1, 1, 10, 18}},
        {"row: the horizontal clamp does not matter",
         ELayoutDir::Horizontal,
         SRectF(1),
         Both,
         No,
         {SVec2(10, 40), SRectF(0), EHAlign::Fill, EVAlign::Center},
         {1, -10, 10, 40}},
        {"row: position clamp only",
         ELayoutDir::Horizontal,
         SRectF(1),
         No,
         Pos,
         {SVec2(10, 40), SRectF(0), EHAlign::Fill, EVAlign::Center},
         {1, 1, 10, 40}},
        {"column: fixed along y, right aligned across",
         ELayoutDir::Vertical,
         SRectF(2, 5, 3, 0),
         Both,
         Both,
         {SVec2(6, 10), SRectF(0, 1, 1, 0), EHAlign::Right, EVAlign::Bottom},
         {20 - 6 - 1 - 3, 6, 6, 10}},
        {"column: the child's vertical alignment is ignored",
         ELayoutDir::Vertical,
         SRectF(0),
         Both,
         Both,
         {SVec2(6, 10), SRectF(0), EHAlign::Left, EVAlign::Center},
         {0, 0, 6, 10}},
        {"column: a wide centred child keeps its place without a horizontal clamp",
         ELayoutDir::Vertical,
         SRectF(0),
         No,
         Both,
         {SVec2(30, 10), SRectF(0), EHAlign::Center, EVAlign::Fill},
         {-5, 0, 30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SStackBox* box = stack(c.direction, c.padding, c.hClamp, c.vClamp);
        SWidget* child = leaf(box, c.child);
        // Bottom alignment gives y = 20-5-4-3 = 8, child height, bottom margin and bottom padding.
        // The right-aligned column child gets x = 20-6-1-3 = 10 and y = 5+1 = 6, top padding plus
        // top margin.
        layout(box, SVec2(20, 20));
        EXPECT_EQ(placed(child), c.expected);
        box->removeFromParent();
    }
}

TEST_F(StackBox, MeasuresTheSumAlongAndTheLargestAcross) {
    struct Case {
        const char* what;
        ELayoutDir direction;
        std::vector<Leaf> children;
        SVec2 expected;
    };
    // Padding 5 on every side adds 10 on both axes. Margins add left plus right along (1+3) and
    // top plus bottom across (2+4): width 10+4+20+10 = 44, height max(8+6, 12)+10 = 24. The fill
    // child counts its desired 1 along and 8 across, not its ratio.
    const Case cases[] = {
        {"row of three with padding 5",
         ELayoutDir::Horizontal,
         {Fixed(10, 8), Fixed(20, 12), Fixed(30, 4)},
         SVec2(70, 22)},
        {"margins count on both axes",
         ELayoutDir::Horizontal,
         {Fixed(10, 8, SRectF(1, 2, 3, 4)), Fixed(20, 12)},
         SVec2(10 + 4 + 20 + 10, 14 + 10)},
        {"fill children count with their desired size",
         ELayoutDir::Horizontal,
         {Filling(5), Fixed(20, 2)},
         SVec2(1 + 20 + 10, 18)},
        {"collapsed children take no room",
         ELayoutDir::Horizontal,
         {Fixed(10, 8), Hidden(Fixed(50, 50))},
         SVec2(20, 18)},
        {"all collapsed: padding only", ELayoutDir::Horizontal, {Hidden(Fixed(50, 50))}, SVec2(10, 10)},
        {"column", ELayoutDir::Vertical, {Fixed(10, 8), Fixed(20, 12)}, SVec2(12 + 10, 30 + 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SStackBox* box = stack(c.direction, SRectF(5));
        // Each item is a copy, so the swap below leaves the case table untouched.
        for (Leaf item : c.children) {
            if (c.direction == ELayoutDir::Vertical) {
                // Swapping makes Fixed's length run along y in a column: Fixed(10, 8) becomes 8
                // wide and 10 high.
                item.size = SVec2(item.size.y, item.size.x);
            }
            leaf(box, item);
        }
        // The desired size is read after a layout pass; 200 by 200 exceeds every case.
        layout(box, SVec2(200, 200));
        EXPECT_EQ(box->getDesiredSize(), c.expected);
        box->removeFromParent();
    }
    // No children: nothing but the default desired size of a widget with no content.
    SStackBox* empty = stack(ELayoutDir::Horizontal, SRectF(5));
    layout(empty, SVec2(200, 200));
    // The 32 by 32 equals the DefaultDesiredSize default the style table test expects on
    // SWidget_Style; the padding 5 is not added to it.
    EXPECT_EQ(empty->getDesiredSize(), SVec2(32, 32));
}

TEST_F(StackBox, TheDirectionComesFromTheArguments) {
    SStackBox::ConstructArgs args = SVerticalBox::MakeConstructArgs();
    EXPECT_EQ(args.m_direction, ELayoutDir::Vertical);
    EXPECT_EQ(SHorizontalBox::MakeConstructArgs().m_direction, ELayoutDir::Horizontal);
    // The base class's own arguments default to horizontal.
    EXPECT_EQ(SStackBox::MakeConstructArgs().m_direction, ELayoutDir::Horizontal);

    // A plain SStackBox made from the vertical arguments lays out as a column, so the direction
    // lives in the arguments, not in the subclass.
    SStackBox* column = make<SStackBox>(args);
    EXPECT_EQ(column->getDirection(), ELayoutDir::Vertical);
    // These leaves set only a size, so they fill across to the box's 50 width and stack 10 high,
    // the second starting at y 10.
    SWidget* first = leaf(column, {SVec2(8, 10)});
    SWidget* second = leaf(column, {SVec2(8, 10)});
    layout(column, SVec2(50, 50));
    EXPECT_EQ(placed(first), (Placed{0, 0, 50, 10}));
    EXPECT_EQ(placed(second), (Placed{0, 10, 50, 10}));
}

} // namespace
