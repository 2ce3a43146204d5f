// The single-content box: each child placed over the whole content area by its own alignment and margins
// inside the box's padding, clamped by the box's clamps; the measured size of the largest child; and the
// control classes made by name and from widget XML.

#include "tests/orvgui/ControlsTestSupport.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SStackBox.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/xml/SWidgetBuilder.h"

using namespace Orv;
using ControlsTest::Leaf;
using ControlsTest::Placed;

namespace {

class Box : public ControlsTest::Fixture {
protected:
    SBox* box(SRectF padding, EClamp hClamp = EClamp::PositionAndSize, EClamp vClamp = EClamp::PositionAndSize,
              bool ignoreChildMargin = false) {
        SBox::ConstructArgs args = SBox::MakeConstructArgs();
        static_cast<SBox_Style*>(args.style.get())->Padding(padding, true).HClamp(hClamp, true).VClamp(vClamp, true);
        args.m_ignore_child_margin = ignoreChildMargin;
        return make<SBox>(args);
    }
};

// Short names keep each row of the case table on a few lines.
TEST_F(Box, ChildrenArePlacedByAlignmentMarginsPaddingAndTheBoxsClamps) {
    constexpr auto Fill = EHAlign::Fill;
    constexpr auto Left = EHAlign::Left;
    constexpr auto Center = EHAlign::Center;
    constexpr auto Right = EHAlign::Right;
    constexpr auto No = EClamp::NoClamp;
    constexpr auto Pos = EClamp::Position;
    constexpr auto Both = EClamp::PositionAndSize;
    // One placement scenario: the box's padding, clamps and laid-out size, the child's desired
    // size, margin and alignments, and the position and size the child must end at.
    struct Case {
        const char* what;
        SRectF padding;
        EClamp hClamp, vClamp;
        SVec2 boxSize;
        SVec2 desired;
        SRectF margin;
        EHAlign h;
        EVAlign v;
        Placed expected;
    };
    // The numbers read padding as left, top, right, bottom. In the first case the child starts at
    // padding plus margin, 2+1=3 and 3+1=4, and fills 100-2-4-2=92 by 50-3-5-2=40. Right and
    // bottom alignment give 100-4-1-10=85 and 50-5-1-20=24. Centring ignores padding and margins:
    // (100-10)/2=45 and (50-20)/2=15.
    const Case cases[] = {
        {"fill inside padding and margins",
         SRectF(2, 3, 4, 5),
         Both,
         Both,
         SVec2(100, 50),
         SVec2(10, 20),
         SRectF(1),
         Fill,
         EVAlign::Fill,
         {3, 4, 92, 40}},
        {"left and top keep the desired size",
         SRectF(2, 3, 4, 5),
         Both,
         Both,
         SVec2(100, 50),
         SVec2(10, 20),
         SRectF(1),
         Left,
         EVAlign::Top,
         {3, 4, 10, 20}},
        {"right and bottom end at padding and margin",
         SRectF(2, 3, 4, 5),
         Both,
         Both,
         SVec2(100, 50),
         SVec2(10, 20),
         SRectF(1),
         Right,
         EVAlign::Bottom,
         {85, 24, 10, 20}},
        {"centring uses the whole box: asymmetric padding and margins do not move it",
         SRectF(20, 10, 0, 0),
         Both,
         Both,
         SVec2(100, 50),
         SVec2(10, 20),
         SRectF(6, 2, 0, 0),
         Center,
         EVAlign::Center,
         {45, 15, 10, 20}},
        {"a larger centred child is pulled in and cut by the default clamp",
         SRectF(5),
         Both,
         Both,
         SVec2(100, 50),
         SVec2(150, 80),
         SRectF(2),
         Center,
         EVAlign::Center,
         {7, 7, 86, 36}},
        {"without clamps it keeps its centred place and its size",
         SRectF(5),
         No,
         No,
         SVec2(100, 50),
         SVec2(150, 80),
         SRectF(2),
         Center,
         EVAlign::Center,
         {-25, -15, 150, 80}},
        {"position clamps move it but keep its size",
         SRectF(5),
         Pos,
         Pos,
         SVec2(100, 50),
         SVec2(150, 80),
         SRectF(2),
         Center,
         EVAlign::Center,
         {7, 7, 150, 80}},
        {"the two axes have their own clamps",
         SRectF(5),
         No,
         Both,
         SVec2(100, 50),
         SVec2(150, 80),
         SRectF(2),
         Center,
         EVAlign::Center,
         {-25, 7, 150, 36}},
        {"a fill child in a box smaller than padding and margins gets size 0",
         SRectF(5),
         Both,
         Both,
         SVec2(10, 10),
         SVec2(3, 3),
         SRectF(2),
         Fill,
         EVAlign::Fill,
         {7, 7, 0, 0}},
        {"a right-aligned child wider than the box starts at the padding under a position clamp",
         SRectF(4),
         Pos,
         Pos,
         SVec2(20, 20),
         SVec2(30, 30),
         SRectF(0),
         Right,
         EVAlign::Bottom,
         {4, 4, 30, 30}},
    };
    // In the oversized cases the centred child starts at (100-150)/2=-25 and (50-80)/2=-15. A
    // position clamp moves it to padding plus margin, 5+2=7, and a size clamp also cuts it to
    // 100-14=86 by 50-14=36. In a 10 by 10 box the 14 taken by padding and margins leaves a fill
    // child 0. A right-aligned 30 in a 20 box with padding 4 would start at 20-4-30=-14 and is
    // clamped to 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh box per case, so no child from an earlier case takes part in this layout.
        SBox* b = box(c.padding, c.hClamp, c.vClamp);
        SWidget* child = leaf(b, {c.desired, c.margin, c.h, c.v});
        layout(b, c.boxSize);
        EXPECT_EQ(placed(child), c.expected);
        // Detaches this case's box before the next case makes its own.
        b->removeFromParent();
    }
}

TEST_F(Box, MeasuresTheLargestChildPlusPaddingAndMarginsPerAxis) {
    struct Case {
        const char* what;
        bool ignoreChildMargin;
        std::vector<Leaf> children;
        SVec2 expected;
    };
    // The box helper gives padding 1 on every side. In the first case the first child needs
    // 10+1+3=14 by 20+2+4=26 with its margins and the second needs 30 by 5. The largest per axis
    // is 30 by 26, and the padding adds 2 for 32 by 28. Leaving margins out gives 30+2 by 20+2. A
    // margin of -10 takes 20 off each axis: 50-20+2=32.
    const Case cases[] = {
        {"each axis on its own",
         false,
         {{SVec2(10, 20), SRectF(1, 2, 3, 4)}, {SVec2(30, 5)}},
         SVec2(30 + 2, 20 + 6 + 2)},
        {"margins left out on request", true, {{SVec2(10, 20), SRectF(1, 2, 3, 4)}, {SVec2(30, 5)}}, SVec2(32, 22)},
        // A scroll content with a negative margin measures as if it had none.
        {"a negative margin shrinks the size", false, {{SVec2(50, 50), SRectF(-10)}}, SVec2(32, 32)},
        {"a negative margin ignored", true, {{SVec2(50, 50), SRectF(-10)}}, SVec2(52, 52)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SBox* b = box(SRectF(1), EClamp::PositionAndSize, EClamp::PositionAndSize, c.ignoreChildMargin);
        for (const Leaf& item : c.children) {
            leaf(b, item);
        }
        // The desired size is read after a layout pass at 200 by 200, larger than every expected
        // size.
        layout(b, SVec2(200, 200));
        EXPECT_EQ(b->getDesiredSize(), c.expected);
        b->removeFromParent();
    }
}

TEST_F(Box, ACollapsedChildIsNotPlacedButItsLastDesiredSizeStillCounts) {
    SBox* b = box(SRectF(0));
    SWidget* wide = leaf(b, {SVec2(80, 10), SRectF(0), EHAlign::Left, EVAlign::Top});
    SWidget* small = leaf(b, {SVec2(10, 10), SRectF(0), EHAlign::Left, EVAlign::Top});
    layout(b, SVec2(100, 100));
    ASSERT_EQ(placed(wide), (Placed{0, 0, 80, 10}));

    // The wide child is collapsed after it has been measured once. The size and position set next
    // are markers that show whether the next layout touches it.
    wide->getStyle()->Visibility(EVisibility::Collapsed, true);
    wide->setSize(SVec2(1, 1));
    wide->setPosition(SVec2(33, 33));
    layout(b, SVec2(100, 100));
    EXPECT_EQ(placed(wide), (Placed{33, 33, 1, 1})) << "a collapsed child is left where it was";
    EXPECT_EQ(placed(small), (Placed{0, 0, 10, 10}));
    // With padding 0 the box still measures 80 by 10. The collapsed child's desired size from the
    // first pass still counts, while the small child alone would give 10 by 10.
    EXPECT_EQ(b->getDesiredSize(), SVec2(80, 10));
}

TEST_F(Box, AnExplicitSizeReplacesTheMeasuredOneAndABareBoxHasTheDefaultSize) {
    SBox::ConstructArgs args = SBox::MakeConstructArgs();
    static_cast<SBox_Style*>(args.style.get())->Width(64, true);
    SBox* sized = make<SBox>(args);
    leaf(sized, {SVec2(10, 20)});
    layout(sized, SVec2(100, 100));
    // Only the width is set, so the height still comes from the child: 64 by 20 instead of 10 by
    // 20.
    EXPECT_EQ(sized->getDesiredSize(), SVec2(64, 20));
    sized->removeFromParent();

    SBox* bare = box(SRectF(3));
    layout(bare, SVec2(100, 100));
    // With no children the box measures 32 by 32 although its padding is 3, so the padding is not
    // added to this default.
    EXPECT_EQ(bare->getDesiredSize(), SVec2(32, 32));
}

TEST_F(Box, ControlClassesAreMadeByNameUnderTheirParents) {
    // Each class name, with the parent its record must report and the style class its default
    // construction must create.
    const struct {
        const char* name;
        const char* parent;
        const char* style;
    } classes[] = {
        {"SBox", "SWidget", "SBox_Style"},
        {"SControlWidget", "SBox", "SControlWidget_Style"},
        {"SBorder", "SControlWidget", "SBorder_Style"},
        {"SStackBox", "SWidget", "SStackBox_Style"},
        {"SHorizontalBox", "SStackBox", "SStackBox_Style"},
        {"SVerticalBox", "SStackBox", "SStackBox_Style"},
        {"SLabel", "SWidget", "SLabel_Style"},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        SClass* record = SClassFactory::GetClass(c.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), c.parent);
        // newInstance returns a base pointer. The cast checks that the object is a widget, and
        // getClass must give back the very record it came from.
        auto* widget = dynamic_cast<SWidget*>(record->newInstance());
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getClass(), record);
        // The class's own default arguments carry its style class.
        SAbstractConstructArgs* args = widget->newConstructArgs();
        // The arguments are only needed during construct and are deleted straight after it.
        widget->construct(args);
        delete args;
        EXPECT_STREQ(widget->getStyleRaw()->getClass()->getName(), c.style);
        // The style made from those arguments must name the widget it styles as its owner.
        EXPECT_EQ(widget->getStyleRaw()->getOwner(), widget);
        // Each instance is torn down before the next class is tried.
        widget->destroyAll(true);
    }
}

TEST_F(Box, WidgetXmlBuildsControlsByName) {
    // Element names pick the classes to make, attributes set style values, and the text inside the
    // label element becomes its text.
    SWidget* root = SWidgetBuilder::Parse(U8String("<SVerticalBox>"
                                                   "  <SHorizontalBox/>"
                                                   "  <SLabel font-size=\"20\">Hello</SLabel>"
                                                   "  <SBorder border=\"2\"><SBox/></SBorder>"
                                                   "</SVerticalBox>"),
                                          nullptr);
    ASSERT_NE(root, nullptr);
    auto* column = dynamic_cast<SVerticalBox*>(root);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->getDirection(), ELayoutDir::Vertical);
    // Exactly three children: the whitespace between elements makes no widgets.
    ASSERT_EQ(column->getChildren().size(), 3);
    auto* row = dynamic_cast<SHorizontalBox*>(column->getChild(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getDirection(), ELayoutDir::Horizontal);
    auto* label = dynamic_cast<SLabel*>(column->getChild(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), U8String("Hello"));
    EXPECT_EQ(label->getStyle()->getFontSize(), 20);
    auto* border = dynamic_cast<SBorder*>(column->getChild(2));
    ASSERT_NE(border, nullptr);
    // The attribute value 2 gives a border of 2 on every side.
    EXPECT_EQ(border->getStyle()->getBorder(), SRectF(2));
    ASSERT_EQ(border->getChildren().size(), 1);
    EXPECT_NE(dynamic_cast<SBox*>(border->getChild(0)), nullptr);
    root->destroyAll(true);
}

} // namespace
