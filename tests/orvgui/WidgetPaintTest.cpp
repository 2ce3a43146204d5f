// Painting a widget tree into a window without a display (SDL's offscreen driver, OpenGL on llvmpipe): the
// tree goes into the context's main render target, which the tests read back and check at named pixels.
// Clip rectangles (scissor), clip masks with radii and transforms (the two shared mask targets), nesting of
// masks, colour effects, opacity, disabled widgets, pop-ups, visibility, culling and the paint list.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvapp/platform/SNativeGL.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/opengl/SGLRenderDevice.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SGuiApplication.h"

#include <glad/gl.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Orv;
using GuiTest::Construct;
using GuiTest::TestWindow;
using TestSupport::Near;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

const Rgba kClear{0, 0, 0, 0};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// Fills its own area (or `area`, in its own frame) with one colour, and notes what painting handed it.
class Swatch : public SWidget {
public:
    SColorF fill = SColorF(1.0f, 0.0f, 0.0f, 1.0f);
    bool useArea = false;
    SRectF area;
    std::vector<std::string>* journal = nullptr;
    std::string name;
    SVec3 offsetSeen;
    float dpiSeen = 0.0f;

protected:
    void onPaint(SGraphics* graphics) override {
        offsetSeen = graphics->getPositionOffset();
        dpiSeen = graphics->getDpi();
        if (journal != nullptr) {
            journal->push_back(name);
        }
        const SRectF rect = useArea ? area : SRectF(0.0f, 0.0f, getGeometry().getSize().x, getGeometry().getSize().y);
        graphics->fillRect(SBrush(fill), rect);
    }
};

SWidget_Style* Style() {
    return new SWidget_Style();
}

class WidgetPaint : public GuiTest::HeadlessWindowTest {
protected:
    // A swatch under `parent` at `rect` (left, top, width, height in the parent's frame).
    Swatch* add(SWidget* parent, SRectF rect, SColorF fill, SWidget_Style* style = nullptr) {
        auto* swatch = new Swatch();
        swatch->fill = fill;
        Construct(swatch, style);
        return place(parent, swatch, rect);
    }
    // A 40 x 40 swatch at (80, 30) turned by 45 degrees about its centre, clipping to its bounds a red child that
    // spills far out of it; the turned swatch.
    Swatch* addTurnedClip() {
        auto* turnStyle = Style();
        turnStyle->RenderTransform_Rotation(SRotator(0, 0, 45), true);
        Swatch* turned = add(window, SRectF(80, 30, 40, 40), SColorF(0, 0, 0, 0), turnStyle);
        auto* clipStyle = Style();
        clipStyle->Clip(EClipType::ClipToBounds, true);
        Swatch* clipper = add(turned, SRectF(0, 0, 40, 40), SColorF(0, 0, 0, 0), clipStyle);
        add(clipper, SRectF(-100, -100, 300, 300), SColorF(1, 0, 0, 1));
        return turned;
    }
};

// One picture of a rounded mask clip whose child spills out of it, beside a child rotated by 45 degrees about
// its centre.
TEST_F(WidgetPaint, RoundedMaskClipAndRotatedChild) {
    auto* clipStyle = Style();
    clipStyle->Clip(EClipType::ClipToBounds, true).ClipRadius(SRectCornerF(20.0f), true);
    Swatch* clipped = add(window, SRectF(10, 10, 80, 80), SColorF(0, 0, 1, 1), clipStyle);
    add(clipped, SRectF(-10, -10, 100, 100), SColorF(1, 0, 0, 1)); // covers the whole parent and more
    auto* turnStyle = Style();
    turnStyle->RenderTransform_Rotation(SRotator(0, 0, 45), true);
    add(window, SRectF(130, 30, 40, 40), SColorF(0, 1, 0, 1), turnStyle);

    const Picture picture = frame("WidgetPaintTest_RoundedMaskAndRotation");

    // The red child fills the rounded rectangle (10, 10)-(90, 90) with radius 20 and nothing else.
    EXPECT_EQ(picture.at(50, 50), kRed);
    EXPECT_EQ(picture.at(50, 12), kRed);   // top edge, away from the corners
    EXPECT_EQ(picture.at(12, 50), kRed);   // left edge
    EXPECT_EQ(picture.at(12, 12), kClear); // in the square's corner, outside the rounded one
    EXPECT_EQ(picture.at(87, 87), kClear);
    EXPECT_EQ(picture.at(5, 50), kClear);  // left of the parent: the spill is clipped
    EXPECT_EQ(picture.at(50, 95), kClear); // below the parent
    EXPECT_EQ(picture.at(16, 16), kRed);   // just inside the arc (centre (30, 30), radius 20)

    // The rotated square is a diamond around its centre (150, 50) with a half diagonal of 28.3.
    EXPECT_EQ(picture.at(150, 50), kGreen);
    EXPECT_EQ(picture.at(150, 25), kGreen); // above the unrotated square, inside the diamond
    EXPECT_EQ(picture.at(126, 50), kGreen); // left of it
    EXPECT_EQ(picture.at(133, 33), kClear); // in the unrotated square's corner, outside the diamond
    EXPECT_EQ(picture.at(167, 67), kClear);

    // The window, the clipped swatch, its child and the rotated swatch, in drawing order.
    ASSERT_EQ(context().getPaintList().size(), 4);
    EXPECT_EQ(context().getPaintList()[0], window);
    EXPECT_EQ(context().getPaintList()[1], clipped);
}

// A rectangular clip under a render transform cannot use the scissor: it clips with a mask that follows the
// transform.
TEST_F(WidgetPaint, ClipUnderATransformFollowsIt) {
    addTurnedClip();

    const Picture picture = frame("WidgetPaintTest_ClipUnderTransform");
    // The diamond around (100, 50) with a half diagonal of 28.3, not the unrotated square.
    EXPECT_EQ(picture.at(100, 50), kRed);
    EXPECT_EQ(picture.at(100, 25), kRed);
    EXPECT_EQ(picture.at(124, 50), kRed);
    EXPECT_EQ(picture.at(83, 33), kClear);
    EXPECT_EQ(picture.at(117, 67), kClear);
    EXPECT_EQ(picture.at(100, 85), kClear);
}

// A transform that has come back to the identity (a window's open animation at its end) clips with the scissor,
// as no transform does: no mask target is drawn and cleared for the clip.
TEST_F(WidgetPaint, ClipUnderATransformBackAtTheIdentityUsesTheScissor) {
    Swatch* turned = addTurnedClip();

    const SRenderStatistics beforeTurned = SRenderer::GetStatistics();
    frame("WidgetPaintTest_ClipUnderTurn");
    const SRenderStatistics turnedFrame = SRenderer::GetStatistics() - beforeTurned;

    turned->getStyle()->setRenderTransform_Rotation(SRotator(0, 0, 0));
    const SRenderStatistics beforeBack = SRenderer::GetStatistics();
    const Picture picture = frame("WidgetPaintTest_ClipUnderIdentity");
    const SRenderStatistics backFrame = SRenderer::GetStatistics() - beforeBack;
    EXPECT_EQ(turned->getGeometry().getRenderTransformMatrix(), SMatrix4x4::Identity());
    // The square (80, 30)-(120, 70), its edges on whole pixels.
    EXPECT_EQ(picture.at(80, 30), kRed);
    EXPECT_EQ(picture.at(119, 69), kRed);
    EXPECT_EQ(picture.at(79, 50), kClear);
    EXPECT_EQ(picture.at(120, 50), kClear);
    EXPECT_EQ(picture.at(100, 29), kClear);
    EXPECT_EQ(picture.at(100, 70), kClear);
    EXPECT_EQ(backFrame.clears + 1, turnedFrame.clears) << "the turned frame clears one mask target";
    EXPECT_EQ(backFrame.targetBinds + 2, turnedFrame.targetBinds) << "and binds it and the main target again";
}

TEST_F(WidgetPaint, RectangularClipUsesTheScissorAndNestedClipsIntersect) {
    auto* clipStyle = Style();
    clipStyle->Clip(EClipType::ClipToBounds, true);
    Swatch* outer = add(window, SRectF(20, 20, 100, 60), SColorF(0, 0, 1, 1), clipStyle);
    auto* innerStyle = Style();
    innerStyle->Clip(EClipType::ClipToBounds, true);
    Swatch* inner = add(outer, SRectF(50, 30, 100, 100), SColorF(0, 1, 0, 1), innerStyle); // spills right and down
    Swatch* spill = add(inner, SRectF(-80, -80, 300, 300), SColorF(1, 0, 0, 1));
    Swatch* after = add(window, SRectF(150, 10, 40, 40), SColorF(1, 1, 1, 1)); // drawn unclipped after

    const Picture picture = frame("WidgetPaintTest_ScissorClips");

    // The spill shows only where outer (20, 20)-(120, 80) and inner (70, 50)-(170, 150) overlap.
    EXPECT_EQ(picture.at(70, 50), kRed);
    EXPECT_EQ(picture.at(119, 79), kRed);
    EXPECT_EQ(picture.at(120, 79), kClear);
    EXPECT_EQ(picture.at(119, 80), kClear);
    EXPECT_EQ(picture.at(69, 60), kBlue); // outer's own fill, left of the inner clip
    EXPECT_EQ(picture.at(160, 30), kWhite);
    EXPECT_EQ(picture.at(160, 100), kClear); // the spill does not reach past the outer clip

    // Clip rectangles in pixels, and their owners.
    EXPECT_EQ(outer->getClipRect(), SRectF(20, 20, 120, 80));
    EXPECT_EQ(inner->getClipRect(), SRectF(70, 50, 120, 80));
    EXPECT_EQ(spill->getClipRect(), inner->getClipRect());
    EXPECT_EQ(spill->getClipOwner(), inner);
    EXPECT_EQ(after->getClipOwner(), window);
    // onPaint sees the widget's own frame: the offset is its absolute position, the DPI its scale.
    EXPECT_EQ(spill->offsetSeen, SVec3(-10, -30, 0));
    EXPECT_FLOAT_EQ(spill->dpiSeen, 1.0f);

    // With clipping switched off for debugging, the spill covers everything it reaches.
    application().getDebugConfig().disableClipping = true;
    const Picture unclipped = frame("WidgetPaintTest_ClippingDisabled");
    EXPECT_EQ(unclipped.at(5, 5), kRed);
    EXPECT_EQ(unclipped.at(190, 110), kRed);
    application().getDebugConfig().disableClipping = false;
}

// Three nested masks draw into MASK_B, MASK_A and MASK_B; once the inner two are done, the outer mask is
// drawn again, so that a later child of the outermost widget is clipped by it alone.
TEST_F(WidgetPaint, NestedMasksAreRebuiltAfterTheInnerOnes) {
    auto masked = [](float radius) {
        auto* style = Style();
        style->Clip(EClipType::Mask, true).ClipRadius(SRectCornerF(radius), true);
        return style;
    };
    Swatch* outer = add(window, SRectF(10, 10, 180, 100), SColorF(0, 0, 0, 0), masked(30.0f));
    Swatch* middle = add(outer, SRectF(20, 20, 60, 60), SColorF(0, 0, 0, 0), masked(10.0f));
    Swatch* innermost = add(middle, SRectF(-20, -20, 100, 100), SColorF(0, 0, 0, 0), masked(0.0f));
    add(innermost, SRectF(-50, -50, 400, 400), SColorF(0, 1, 0, 1));
    add(outer, SRectF(-50, -50, 400, 400), SColorF(1, 0, 0, 1)); // drawn after the nested ones, over them

    const Picture picture = frame("WidgetPaintTest_NestedMasks");

    // The late red child is clipped by the outer rounded rectangle (10, 10)-(190, 110), radius 30, only.
    EXPECT_EQ(picture.at(100, 60), kRed);
    EXPECT_EQ(picture.at(185, 60), kRed);  // far outside the middle mask
    EXPECT_EQ(picture.at(12, 12), kClear); // outside the rounded corner
    EXPECT_EQ(picture.at(5, 60), kClear);
    EXPECT_EQ(picture.at(195, 60), kClear);
    EXPECT_EQ(picture.at(186, 106), kClear);

    // Without the red child the green one shows the intersection of all three masks: the middle's
    // rectangle (30, 30)-(90, 90) with radius 10, inside the others.
    outer->getChild(1)->getStyle()->setVisibility(EVisibility::Hidden);
    const Picture green = frame("WidgetPaintTest_NestedMasksInner");
    EXPECT_EQ(green.at(60, 60), kGreen);
    EXPECT_EQ(green.at(31, 60), kGreen);
    EXPECT_EQ(green.at(31, 31), kClear); // the middle's rounded corner
    EXPECT_EQ(green.at(25, 60), kClear); // outside the middle, inside the innermost and the outer
    EXPECT_EQ(green.at(100, 60), kClear);
}

// Mask-clipped widgets side by side inside a mask-clipped parent: each draws its own mask into the other shared
// target, so the parent's mask stays whole in its own and is not drawn again after each of them. A later child of
// the parent is clipped by the parent's mask alone, and a child spilling out of an inner mask is cut at its
// rounded edge.
TEST_F(WidgetPaint, SiblingMasksLeaveTheMaskAroundThemInPlace) {
    auto masked = [](float radius) {
        auto* style = Style();
        style->Clip(EClipType::Mask, true).ClipRadius(SRectCornerF(radius), true);
        return style;
    };
    Swatch* outer = add(window, SRectF(10, 10, 180, 100), SColorF(0, 0, 0, 0), masked(30.0f));
    Swatch* left = add(outer, SRectF(10, 10, 60, 60), SColorF(0, 0, 1, 1), masked(10.0f));
    add(left, SRectF(-20, -20, 100, 100), SColorF(0, 1, 0, 1)); // spills out of the left one
    Swatch* right = add(outer, SRectF(100, 10, 60, 60), SColorF(0, 0, 1, 1), masked(10.0f));
    Swatch* late = add(outer, SRectF(-50, 75, 400, 400), SColorF(1, 0, 0, 1)); // after both, below them

    const SRenderStatistics before = SRenderer::GetStatistics();
    const Picture picture = frame("WidgetPaintTest_SiblingMasks");
    const uint64_t withSiblings = (SRenderer::GetStatistics() - before).clears;

    EXPECT_EQ(picture.at(40, 40), kGreen);  // the spill inside the left mask
    EXPECT_EQ(picture.at(24, 24), kGreen);  // just inside the left one's arc (centre (30, 30), radius 10)
    EXPECT_EQ(picture.at(21, 21), kClear);  // in its square corner, outside the arc
    EXPECT_EQ(picture.at(15, 40), kClear);  // the spill left of the left mask, inside the outer one
    EXPECT_EQ(picture.at(85, 40), kClear);  // between the two
    EXPECT_EQ(picture.at(140, 40), kBlue);  // the right one
    EXPECT_EQ(picture.at(100, 100), kRed);  // the late child, inside the outer mask only
    EXPECT_EQ(picture.at(180, 95), kRed);   // far outside both inner masks
    EXPECT_EQ(picture.at(12, 108), kClear); // outside the outer rounded corner
    EXPECT_EQ(picture.at(195, 100), kClear);

    // Each inner mask costs its own clear and nothing more.
    left->getStyle()->setVisibility(EVisibility::Hidden);
    right->getStyle()->setVisibility(EVisibility::Hidden);
    const SRenderStatistics alone = SRenderer::GetStatistics();
    const Picture outerOnly = frame("WidgetPaintTest_SiblingMasksHidden");
    EXPECT_EQ(withSiblings, (SRenderer::GetStatistics() - alone).clears + 2u);
    EXPECT_EQ(outerOnly.at(100, 100), kRed);
    EXPECT_EQ(outerOnly.at(40, 40), kClear);
    (void)late;
}

// Opacity and overlay colours multiply down the tree; a widget's overlay tints its descendants, not itself.
TEST_F(WidgetPaint, OpacityAndOverlayColourReachTheDescendants) {
    auto* parentStyle = Style();
    parentStyle->Opacity(0.5f, true).OverlayColor(SColorF(1, 0, 0, 1), true);
    Swatch* parent = add(window, SRectF(10, 10, 100, 100), SColorF(1, 1, 1, 1), parentStyle);
    parent->useArea = true;
    parent->area = SRectF(0, 0, 40, 40); // the parent paints only its corner
    Swatch* child = add(parent, SRectF(50, 0, 40, 40), SColorF(1, 1, 1, 1));
    auto* disabledStyle = Style();
    disabledStyle->Enabled(false, true);
    Swatch* disabled = add(window, SRectF(120, 10, 40, 40), SColorF(1, 0, 0, 1), disabledStyle);
    Swatch* grandchild = add(disabled, SRectF(0, 50, 30, 30), SColorF(0, 0, 1, 1));

    const Picture picture = frame("WidgetPaintTest_Effects");

    EXPECT_EQ(parent->getEffectiveColor(), SColorF(1, 1, 1, 0.5f));
    EXPECT_EQ(child->getEffectiveColor(), SColorF(1, 0, 0, 0.5f));
    // Premultiplied in the target: white at alpha 0.5 untinted, and red at alpha 0.5.
    EXPECT_TRUE(Near(picture.at(20, 20), Rgba{128, 128, 128, 128}, 2)) << picture.at(20, 20);
    EXPECT_TRUE(Near(picture.at(80, 20), Rgba{128, 0, 0, 128}, 2)) << picture.at(80, 20);

    // Not enabled, in itself or through an ancestor: drawn with the chart's disabled contrast and
    // saturation (0.1 and 0): grey, whatever the colour.
    EXPECT_FALSE(disabled->isEnabledInTree());
    EXPECT_FALSE(grandchild->isEnabledInTree());
    const Rgba grey = picture.at(140, 30);
    const Rgba greyChild = picture.at(135, 75);
    EXPECT_EQ(grey.a, 255);
    EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b) << grey;
    EXPECT_TRUE(greyChild.r == greyChild.g && greyChild.g == greyChild.b) << greyChild;
}

// Pop-ups are drawn after the whole tree, unclipped by the ancestors they sit in, lower z-order first; a
// pop-up inside a pop-up is drawn in the next pass, over them.
TEST_F(WidgetPaint, PopupsAreDrawnLastAndEscapeTheirClips) {
    auto* clipStyle = Style();
    clipStyle->Clip(EClipType::ClipToBounds, true);
    Swatch* box = add(window, SRectF(10, 10, 40, 40), SColorF(0, 0, 1, 1), clipStyle);
    auto popupStyle = [](int16_t z) {
        auto* style = Style();
        style->Popup(true, true).ZOrder(z, true).Clip(EClipType::ClipToBounds, true);
        return style;
    };
    Swatch* high = add(box, SRectF(20, 20, 60, 60), SColorF(1, 0, 0, 1), popupStyle(2));
    Swatch* low = add(box, SRectF(40, 40, 60, 60), SColorF(0, 1, 0, 1), popupStyle(1));
    Swatch* nested = add(low, SRectF(50, 50, 30, 30), SColorF(1, 1, 1, 1), popupStyle(0));
    Swatch* cover = add(window, SRectF(0, 0, 200, 120), SColorF(0, 0, 0, 1)); // a later sibling over everything

    const Picture picture = frame("WidgetPaintTest_Popups");

    EXPECT_EQ(picture.at(35, 35), kRed);     // the higher pop-up, over the cover
    EXPECT_EQ(picture.at(65, 65), kRed);     // over the lower pop-up too, outside the box's clip
    EXPECT_EQ(picture.at(90, 90), kGreen);   // the lower one, unclipped
    EXPECT_EQ(picture.at(105, 105), kWhite); // the nested pop-up in the next pass
    EXPECT_EQ(picture.at(5, 110), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(high->getClipOwner(), nullptr);
    EXPECT_EQ(high->getClipRect().right, 3.4028235e38f);

    const SArray<SWidget*>& painted = context().getPaintList();
    const std::vector<SWidget*> order(painted.begin(), painted.end());
    EXPECT_EQ(order, (std::vector<SWidget*>{window, box, cover, low, high, nested}));
}

// What is skipped: hidden and collapsed subtrees, culled subtrees; a ChildrenOnly widget lends its children
// its last clip and draws nothing itself.
TEST_F(WidgetPaint, VisibilityAndCullingDecideWhatIsDrawn) {
    auto visibility = [](EVisibility value) {
        auto* style = Style();
        style->Visibility(value, true);
        return style;
    };
    Swatch* hidden = add(window, SRectF(0, 0, 20, 20), SColorF(1, 0, 0, 1), visibility(EVisibility::Hidden));
    Swatch* hiddenChild = add(hidden, SRectF(0, 0, 10, 10), SColorF(1, 0, 0, 1));
    Swatch* collapsed = add(window, SRectF(30, 0, 20, 20), SColorF(1, 0, 0, 1), visibility(EVisibility::Collapsed));
    Swatch* childrenOnly =
        add(window, SRectF(60, 0, 20, 20), SColorF(1, 0, 0, 1), visibility(EVisibility::ChildrenOnly));
    Swatch* lent = add(childrenOnly, SRectF(5, 5, 10, 10), SColorF(0, 1, 0, 1));
    Swatch* ghost = add(window, SRectF(90, 0, 20, 20), SColorF(0, 0, 1, 1), visibility(EVisibility::HitTestInvisible));
    Swatch* culled = add(window, SRectF(300, 0, 20, 20), SColorF(1, 0, 0, 1));
    auto* noCulling = Style();
    noCulling->CullingTest(false, true);
    Swatch* rescued = add(culled, SRectF(-200, 50, 20, 20), SColorF(1, 0, 0, 1), noCulling);

    const Picture picture = frame("WidgetPaintTest_Visibility");
    EXPECT_EQ(picture.at(5, 5), kClear);
    EXPECT_EQ(picture.at(35, 5), kClear);
    EXPECT_EQ(picture.at(62, 2), kClear);   // ChildrenOnly: not itself
    EXPECT_EQ(picture.at(70, 10), kGreen);  // but its child
    EXPECT_EQ(picture.at(100, 10), kBlue);  // hit-test invisible widgets are drawn
    EXPECT_EQ(picture.at(110, 60), kClear); // a culled parent hides even a child that would show

    const SArray<SWidget*>& painted = context().getPaintList();
    const std::vector<SWidget*> order(painted.begin(), painted.end());
    EXPECT_EQ(order, (std::vector<SWidget*>{window, lent, ghost}));
    for (SWidget* absent :
         {static_cast<SWidget*>(hiddenChild), static_cast<SWidget*>(collapsed), static_cast<SWidget*>(rescued)}) {
        EXPECT_EQ(std::count(order.begin(), order.end(), absent), 0);
    }
    EXPECT_EQ(lent->getClipOwner(), nullptr); // what childrenOnly kept: the defaults, never drawn itself
}

// A "non-init" state shows for the first frame; the first paint switches to "normal" with transitions.
TEST_F(WidgetPaint, FirstPaintLeavesTheNonInitState) {
    auto* swatch = new Swatch();
    Swatch::ConstructArgs args;
    auto* nonInit = Style();
    nonInit->Opacity(0.0f, true);
    args.states.append(SAbstractConstructArgs::State{U8String("non-init"), nonInit});
    swatch->construct(&args);
    window->addWidget(swatch);
    swatch->setPosition(SVec2(0, 0));
    swatch->setSize(SVec2(20, 20));
    EXPECT_EQ(swatch->getCurrentState(), U8String("non-init"));

    const Picture first = frame("WidgetPaintTest_NonInit");
    EXPECT_EQ(first.at(10, 10), kClear); // drawn in the "non-init" style: opacity 0
    EXPECT_EQ(swatch->getCurrentState(), U8String("normal"));
    const Picture second = frame("WidgetPaintTest_Normal");
    EXPECT_EQ(second.at(10, 10), kRed);
}

// Nothing is painted without an area; the paint list keeps the previous frame.
TEST_F(WidgetPaint, AWindowWithoutAreaIsNotPainted) {
    add(window, SRectF(0, 0, 20, 20), SColorF(1, 0, 0, 1));
    frame("WidgetPaintTest_BeforeEmpty");
    ASSERT_EQ(context().getPaintList().size(), 2);
    window->setSize(SVec2(0, 0)); // the layout pass gives it the native size again: paint directly
    SGuiContextProbe::paintWindow(context());
    EXPECT_EQ(context().getPaintList().size(), 2);
}

// The frame reaches the window: the main target is drawn over the window's clear colour (a colour-chart
// reference, resolved when painting) and presented.
class ClearColourWindow : public TestWindow {
protected:
    SColorF getClearColor() override { return GuiTest::Chart().getColorRefFromName("Text"); }
};

class WidgetPresent : public WidgetPaint {
protected:
    TestWindow* makeWindow() override { return new ClearColourWindow(); }

    // The window's back buffer after the frame, top row first (OpenGL counts rows from the bottom).
    Picture readWindow(const std::string& name) {
        SNativeGL::MakeCurrent(native->getNativeHandle(), SGLRenderDevice::Get()->getContext());
        const SSize size = native->getClientPixelSize();
        Picture picture;
        picture.width = static_cast<unsigned>(size.width);
        picture.height = static_cast<unsigned>(size.height);
        std::vector<uint8_t> bottomUp(static_cast<size_t>(picture.width) * picture.height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t row = static_cast<size_t>(picture.width) * 4;
        for (unsigned y = 0; y < picture.height; ++y) {
            const auto from = bottomUp.begin() + static_cast<std::ptrdiff_t>((picture.height - 1 - y) * row);
            picture.rgba.insert(picture.rgba.end(), from, from + static_cast<std::ptrdiff_t>(row));
        }
        EXPECT_FALSE(picture.writePng(name).empty());
        return picture;
    }
};

TEST_F(WidgetPresent, TheFrameIsDrawnOverTheClearColourAndPresented) {
    add(window, SRectF(20, 10, 40, 30), SColorF(0, 1, 0, 1));
    add(window, SRectF(100, 50, 40, 30), SColorF(1, 0, 0, 0.5f));
    frame("WidgetPaintTest_PresentedTree");
    const Picture shown = readWindow("WidgetPaintTest_PresentedWindow");
    const SColorF text = SColorChart::DeRef(GuiTest::Chart().getColorRefFromName("Text"));
    const auto channel = [](float value) { return static_cast<uint8_t>(value * 255.0f + 0.5f); };
    const Rgba background{channel(text.r), channel(text.g), channel(text.b), 255};
    EXPECT_TRUE(Near(shown.at(5, 5), background, 2)) << shown.at(5, 5) << " against " << background;
    EXPECT_EQ(shown.at(40, 25), kGreen);
    // Half-transparent red over the background.
    const Rgba mixed = shown.at(120, 65);
    EXPECT_TRUE(
        Near(mixed, Rgba{channel(0.5f + text.r * 0.5f), channel(text.g * 0.5f), channel(text.b * 0.5f), 255}, 3))
        << mixed;
}

} // namespace
