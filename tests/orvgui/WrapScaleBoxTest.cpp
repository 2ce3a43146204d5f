// The wrap box: rows broken before a child that would overflow, the row width from the perfect width or
// the box's own width, collapsed children, padding and margins, and its height measured again after the
// rows were laid out. The scale box: children at its scale and its size divided by it, placed and hit
// tested where the box is, its measure, a scale of 0, no culling, and its subtree painted into a window
// without a display where it is hit tested.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/error/SException.h"
#include "orvcore/reflect/SAccessResult.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SScaleBox.h"
#include "orvgui/controls/SWarpBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SScaleBox_Style.h"
#include "orvgui/style/SWarpBox_Style.h"
#include "orvgui/widget/SBox.h"

#include <cmath>
#include <vector>

using namespace Orv;
using ControlsTest::Leaf;
using ControlsTest::Placed;

namespace {

class WrapBox : public ControlsTest::Fixture {
protected:
    SWarpBox* wrapBox(float perfectWidth, EHAlign h, SRectF padding = SRectF(0.0f)) {
        SWarpBox::ConstructArgs args = SWarpBox::MakeConstructArgs();
        args.m_perfect_width = perfectWidth;
        static_cast<SWarpBox_Style*>(args.style.get())->HAlign(h, true).Padding(padding, true);
        return make<SWarpBox>(args);
    }
};

class ScaleBox : public ControlsTest::Fixture {
protected:
    SScaleBox* scaleBox(float scale, SRectF padding = SRectF(0.0f)) {
        SScaleBox::ConstructArgs args = SScaleBox::MakeConstructArgs();
        static_cast<SScaleBox_Style*>(args.style.get())->Scale(scale, true).Padding(padding, true);
        return make<SScaleBox>(args);
    }
};

// Each case builds a new box, lays it out 100 wide and 200 high, and compares every child's placed
// rectangle and the box's content height. Rows break only when the next child would pass the row
// width.
TEST_F(WrapBox, ChildrenFlowIntoRows) {
    const EVisibility Collapsed = EVisibility::Collapsed;
    struct Case {
        const char* what;
        float perfectWidth;
        EHAlign h;
        SRectF padding;
        std::vector<Leaf> children;
        std::vector<Placed> placed;
        float contentHeight;
    };
    // Padding case traced: the rows are 100 - 5 - 7 = 88 wide, and each child needs 1 + 40 + 3 =
    // 44, so two fill a row exactly. The second starts at 5 + 44 + 1 = 50. Rows are 2 + 20 + 4 =
    // 26 high, so the third sits at 6 + 26 + 2 = 34, and the content height is 2 × 26 = 52,
    // padding excluded.
    const Case cases[] = {
        {"three 40 wide in 100: two share the first row",
         0,
         EHAlign::Fill,
         SRectF(0),
         {{SVec2(40, 20)}, {SVec2(40, 30)}, {SVec2(40, 10)}},
         {{0, 0, 40, 20}, {40, 0, 40, 30}, {0, 30, 40, 10}},
         40},
        {"a child wider than the box starts the first row",
         0,
         EHAlign::Fill,
         SRectF(0),
         {{SVec2(150, 20)}, {SVec2(10, 10)}},
         {{0, 0, 150, 20}, {0, 20, 10, 10}},
         30},
        {"a perfect width wider than the box is the limit when the box does not fill",
         120,
         EHAlign::Left,
         SRectF(0),
         {{SVec2(40, 20)}, {SVec2(40, 30)}, {SVec2(40, 10)}},
         {{0, 0, 40, 20}, {40, 0, 40, 30}, {80, 0, 40, 10}},
         30},
        {"a filling box wraps at its own width whatever the perfect width",
         120,
         EHAlign::Fill,
         SRectF(0),
         {{SVec2(40, 20)}, {SVec2(40, 30)}, {SVec2(40, 10)}},
         {{0, 0, 40, 20}, {40, 0, 40, 30}, {0, 30, 40, 10}},
         40},
        {"perfect width 0 on a box that does not fill: its own width",
         0,
         EHAlign::Center,
         SRectF(0),
         {{SVec2(40, 20)}, {SVec2(40, 30)}, {SVec2(40, 10)}},
         {{0, 0, 40, 20}, {40, 0, 40, 30}, {0, 30, 40, 10}},
         40},
        {"a collapsed child is placed at the cursor but takes no room",
         0,
         EHAlign::Fill,
         SRectF(0),
         {{SVec2(40, 20)},
          {SVec2(40, 90), SRectF(0), EHAlign::Fill, EVAlign::Fill, false, 1, Collapsed},
          {SVec2(40, 30)},
          {SVec2(40, 10)}},
         {{0, 0, 40, 20}, {40, 0, 0, 0}, {40, 0, 40, 30}, {0, 30, 40, 10}},
         40},
        {"a collapsed last child does not end the row early",
         0,
         EHAlign::Fill,
         SRectF(0),
         {{SVec2(40, 20)},
          {SVec2(40, 30)},
          {SVec2(40, 90), SRectF(0), EHAlign::Fill, EVAlign::Fill, false, 1, Collapsed}},
         {{0, 0, 40, 20}, {40, 0, 40, 30}, {80, 0, 0, 0}},
         30},
        // Padding narrows the rows and moves the children; margins count in widths and row heights.
        {"padding and margins",
         0,
         EHAlign::Fill,
         SRectF(5, 6, 7, 8),
         {{SVec2(40, 20), SRectF(1, 2, 3, 4)},
          {SVec2(40, 20), SRectF(1, 2, 3, 4)},
          {SVec2(40, 20), SRectF(1, 2, 3, 4)}},
         {{6, 8, 40, 20}, {50, 8, 40, 20}, {6, 34, 40, 20}},
         52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SWarpBox* box = wrapBox(c.perfectWidth, c.h, c.padding);
        std::vector<SWidget*> children;
        for (const Leaf& item : c.children) {
            children.push_back(leaf(box, item));
        }
        // The 100-wide layout is what makes the first case wrap: 40 + 40 = 80 fits, but a third
        // child would reach 120, so it starts row two at y 30, below the tallest of row one.
        layout(box, SVec2(100, 200));
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(placed(children[i]), c.placed[i]);
        }
        EXPECT_FLOAT_EQ(box->getContentHeight(), c.contentHeight);
        // Detached so that the next case's box is laid out on its own.
        box->removeFromParent();
    }
}

// The outer box gives the wrap box 100 across, so the rows hold two 40-wide children: 30 + 10 = 40
// high.
TEST_F(WrapBox, MeasuresThePerfectWidthAndTheRowsOfTheLastArrange) {
    // Filling across while floating vertically: measured again once the rows are known.
    SBox::ConstructArgs outerArgs = SBox::MakeConstructArgs();
    SBox* outer = make<SBox>(outerArgs);
    SWarpBox* box = wrapBox(70, EHAlign::Fill);
    box->getStyle()->VAlign(EVAlign::Top, true);
    outer->addWidget(box);
    for (float h : {20.0f, 30.0f, 10.0f}) {
        leaf(box, {SVec2(40, h)});
    }
    layout(outer, SVec2(100, 300));
    EXPECT_EQ(placed(box), (Placed{0, 0, 100, 40}));
    // The desired width is the perfect width of 70. The height of 40 comes from the rows of the
    // 100-wide arrange; rows 70 wide would hold one child each and give 60.
    EXPECT_EQ(box->getDesiredSize(), SVec2(70, 40));

    // Filling both ways: measured once, before the rows.
    SWarpBox* filling = wrapBox(70, EHAlign::Fill);
    // Only the box aligned to the top reports being after measure; a new box left filling both
    // ways does not.
    EXPECT_FALSE(filling->isAfterMeasure());
    EXPECT_TRUE(box->isAfterMeasure());
}

// A wrap box holding a visible, a collapsed and a hidden child.
TEST_F(WrapBox, NextWidgetSkipsCollapsedChildrenAndClassIsRegistered) {
    SWarpBox* box = wrapBox(0, EHAlign::Fill);
    SWidget* first = leaf(box, {SVec2(1, 1)});
    leaf(box, {SVec2(1, 1), SRectF(0), EHAlign::Fill, EVAlign::Fill, false, 1, EVisibility::Collapsed});
    SWidget* third = leaf(box, {SVec2(1, 1), SRectF(0), EHAlign::Fill, EVAlign::Fill, false, 1, EVisibility::Hidden});
    // Index 1 is the collapsed child, so the search moves on to index 2. A hidden child is not
    // skipped, and index 3 is past the end.
    EXPECT_EQ(box->getNextWidget(0), first);
    EXPECT_EQ(box->getNextWidget(1), third);
    EXPECT_EQ(box->getNextWidget(3), nullptr);

    for (const char* name : {"SWarpBox", "SScaleBox"}) {
        SCOPED_TRACE(name);
        // Both classes are in the class factory by name, each with SWidget as its parent class.
        SClass* record = SClassFactory::GetClass(name);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->getParent()->getName(), "SWidget");
    }
    // The perfect width is reachable by name, as widget XML sets it.
    SException quiet;
    // access returns the field's address for the instance. Writing 55 through it shows in
    // getPerfectWidth, so the name reaches the member itself.
    const SAccessResult field = SWarpBox::StaticClass()->access("m_perfect_width", box, &quiet);
    ASSERT_NE(field.address, nullptr);
    *static_cast<float*>(field.address) = 55;
    EXPECT_EQ(box->getPerfectWidth(), 55.0f);
}

// Scale 2 on a box of 100 × 60 at (10, 20). Each layout runs through the window's context.
TEST_F(ScaleBox, ChildrenTakeTheScaleAndShowWhereTheBoxIs) {
    SScaleBox* box = scaleBox(2);
    SWidget* child = leaf(box, {SVec2(7, 7)});
    SWidget* grandchild = leaf(child, {SVec2(5, 5)});
    window().addWidget(box);
    box->setPosition(SVec2(10, 20));
    box->setSize(SVec2(100, 60));
    window().context().clearDirty();
    SGuiContextProbe::layout(window().context());
    grandchild->setPosition(SVec2(10, 10));
    grandchild->setSize(SVec2(5, 5)); // a plain widget does not arrange its children
    SGuiContextProbe::layout(window().context());

    // Half the box's size at twice the scale: the child covers the box when drawn.
    EXPECT_EQ(child->getGeometry().getSize(), SVec2(50, 30));
    EXPECT_FLOAT_EQ(child->getGeometry().getLayoutScale(), 2.0f);
    // The box's absolute position is its position divided by the scale: (10, 20) / 2 = (5, 10).
    EXPECT_EQ(box->getGeometry().getAbsolutePosition(), SVec2(5, 10));
    // Pixel rectangles hold edges. Left 10 + 50 × 2 = 110 on the right, and top 20 + 30 × 2 = 80
    // at the bottom.
    EXPECT_EQ(child->getGeometry().getPixelRect(), SRectF(10, 20, 110, 80));
    // The grandchild at (10, 10) with size 5 maps to 10 + 10 × 2 = 30 and 20 + 10 × 2 = 40, and
    // its 5 becomes 10.
    EXPECT_EQ(grandchild->getGeometry().getPixelRect(), SRectF(30, 40, 40, 50));

    // Hit testing uses the same rectangles that painting does.
    SGuiContext* context = &window().context();
    // Points just inside and just past the right and bottom edges of 110 and 80. The grandchild is
    // then checked at its top-left corner and left of it.
    EXPECT_TRUE(child->hitTest(context, SVec2(109, 79)));
    EXPECT_FALSE(child->hitTest(context, SVec2(111, 50)));
    EXPECT_FALSE(child->hitTest(context, SVec2(60, 81)));
    EXPECT_TRUE(grandchild->hitTest(context, SVec2(30, 40)));
    EXPECT_FALSE(grandchild->hitTest(context, SVec2(25, 45)));
}

// After a scale of 0, the child keeps its size, scale and pixel rectangle from the scale-2 layout.
TEST_F(ScaleBox, AScaleOfZeroKeepsTheLastLayout) {
    SScaleBox* box = scaleBox(2);
    SWidget* child = leaf(box, {SVec2(7, 7)});
    layout(box, SVec2(100, 60));
    box->setPosition(SVec2(10, 20));
    SGuiContextProbe::layout(window().context());
    ASSERT_EQ(child->getGeometry().getPixelRect(), SRectF(10, 20, 110, 80));

    box->getStyle()->setScale(0);
    SGuiContextProbe::layout(window().context());
    EXPECT_EQ(child->getGeometry().getSize(), SVec2(50, 30));
    EXPECT_FLOAT_EQ(child->getGeometry().getLayoutScale(), 2.0f);
    EXPECT_EQ(box->getGeometry().getAbsolutePosition(), SVec2(5, 10));
    EXPECT_EQ(child->getGeometry().getPixelRect(), SRectF(10, 20, 110, 80));

    // Back to a usable scale: laid out by it again.
    box->getStyle()->setScale(4);
    SGuiContextProbe::layout(window().context());
    // At scale 4 the child is 100 / 4 = 25 by 60 / 4 = 15. Scaled back up, it covers the same 100
    // × 60 pixels.
    EXPECT_EQ(child->getGeometry().getSize(), SVec2(25, 15));
    EXPECT_EQ(child->getGeometry().getPixelRect(), SRectF(10, 20, 110, 80));
}

// The largest child per axis with its margins, plus the padding, and no factor of 3.
TEST_F(ScaleBox, MeasuresTheLargestChildWithPaddingAndMarginsAndIsNeverCulled) {
    SScaleBox* box = scaleBox(3, SRectF(1, 2, 3, 4));
    leaf(box, {SVec2(10, 40), SRectF(1)});
    leaf(box, {SVec2(30, 5), SRectF(0, 0, 5, 0)});
    leaf(box, {SVec2(90, 90), SRectF(0), EHAlign::Fill, EVAlign::Fill, false, 1, EVisibility::Collapsed});
    layout(box, SVec2(100, 100));
    // Collapsed children count with the size they had (never measured here: 0).
    EXPECT_EQ(box->getDesiredSize(), SVec2(30 + 4 + 5, 40 + 6 + 2));

    // Far outside any window, the culling test still passes.
    box->setPosition(SVec2(-5000, -5000));
    SGuiContextProbe::layout(window().context());
    EXPECT_TRUE(box->cullingTest(nullptr));
}

// Fills its whole area with one colour.
class Swatch : public SWidget {
public:
    explicit Swatch(SColorF colour) : m_colour(colour) { GuiTest::Construct(this); }

protected:
    // Fills from its own origin to its size, so the place the fill lands on screen comes from the
    // transforms of its parents.
    void onPaint(SGraphics* graphics) override {
        graphics->fillRect(SBrush(m_colour), SRectF(0, 0, getGeometry().getSize().x, getGeometry().getSize().y));
    }

private:
    SColorF m_colour;
};

// Scale boxes placed straight into a headless window, whose painted pixels are read back.
class ScaleBoxPaint : public GuiTest::HeadlessWindowTest {
protected:
    SScaleBox* scaleBox(float scale, SRectF rect) {
        SScaleBox::ConstructArgs args = SScaleBox::MakeConstructArgs();
        static_cast<SScaleBox_Style*>(args.style.get())->Scale(scale, true);
        auto* box = new SScaleBox();
        box->construct(&args);
        return place(window, box, rect);
    }
};

TEST_F(ScaleBoxPaint, SubtreesAreDrawnAndHitWhereTheBoxIs) {
    using TestSupport::Rgba;
    const Rgba clear{0, 0, 0, 0};
    const Rgba red{255, 0, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    const Rgba green{0, 255, 0, 255};

    // Twice as large: a 10 x 10 square at (5, 5) inside shows as 20 x 20 at (30, 30).
    SScaleBox* doubled = scaleBox(2, SRectF(20, 20, 80, 40));
    auto* cover = new Swatch(SColorF(1, 0, 0, 1));
    doubled->addWidget(cover);
    auto* square = place(cover, new Swatch(SColorF(0, 0, 1, 1)), SRectF(5, 5, 10, 10));
    // A quarter: the box's own rectangle, divided by its scale, lies far outside the window; it is drawn.
    SScaleBox* quartered = scaleBox(0.25f, SRectF(120, 60, 40, 40));
    auto* small = new Swatch(SColorF(0, 1, 0, 1));
    quartered->addWidget(small);

    // Tree, layout and paint are all marked, so one window update rebuilds, lays out and draws
    // before the read-back.
    context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);
    SGuiContextProbe::updateWindow(context());
    const TestSupport::Picture picture = readBack("WrapScaleBoxTest_ScaleBoxes");

    // Pixels just inside and just outside each rectangle worked out above.
    EXPECT_EQ(picture.at(21, 21), red);
    EXPECT_EQ(picture.at(98, 58), red);
    EXPECT_EQ(picture.at(101, 40), clear);
    EXPECT_EQ(picture.at(60, 61), clear);
    EXPECT_EQ(picture.at(31, 31), blue);
    EXPECT_EQ(picture.at(49, 49), blue);
    EXPECT_EQ(picture.at(51, 40), red);
    EXPECT_EQ(picture.at(121, 61), green);
    EXPECT_EQ(picture.at(159, 99), green);
    EXPECT_EQ(picture.at(161, 80), clear);
    EXPECT_EQ(small->getGeometry().getSize(), SVec2(160, 160));

    // Hit testing finds the same rectangles.
    SGuiContext* c = &context();
    // The same edge points as the picture checks, tested through each widget's hit test.
    EXPECT_TRUE(square->hitTest(c, SVec2(31, 31)));
    EXPECT_TRUE(square->hitTest(c, SVec2(49, 49)));
    EXPECT_FALSE(square->hitTest(c, SVec2(51, 40)));
    EXPECT_TRUE(cover->hitTest(c, SVec2(98, 58)));
    EXPECT_FALSE(cover->hitTest(c, SVec2(101, 40)));
    EXPECT_TRUE(small->hitTest(c, SVec2(159, 99)));
    EXPECT_FALSE(small->hitTest(c, SVec2(161, 80)));
}

} // namespace
