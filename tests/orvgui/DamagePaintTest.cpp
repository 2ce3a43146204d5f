// Frames that redraw only the damaged part of a window (SDL's offscreen driver, OpenGL on llvmpipe): after every
// frame of a sequence of changes the main target must equal a full repaint of the same state, pixel for pixel,
// and the frames of small changes must have redrawn only a part of the window.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/style/SWidget_Style.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using GuiTest::Construct;
using TestSupport::Picture;

namespace {

// Fills its area with one colour; a column of another colour when `column` is set (a play cursor).
class DamageTile : public SWidget {
public:
    SColorF fill = SColorF(1.0f, 0.0f, 0.0f, 1.0f);
    float column = -1.0f;

    // Moves the column, damaging only its old and new place.
    void moveColumn(float x) {
        const float height = getGeometry().getSize().y;
        invalidateRect(SRectF(column - 1.0f, 0.0f, column + 2.0f, height));
        column = x;
        invalidateRect(SRectF(column - 1.0f, 0.0f, column + 2.0f, height));
    }

protected:
    void onPaint(SGraphics* graphics) override {
        const SVec2 size = getGeometry().getSize();
        graphics->fillRect(SBrush(fill), SRectF(0.0f, 0.0f, size.x, size.y));
        if (column >= 0.0f) {
            graphics->fillRect(SBrush(SColorF(1.0f, 1.0f, 1.0f, 1.0f)), SRectF(column, 0.0f, column + 1.0f, size.y));
        }
    }
};

// The area of the box around the region's rectangles (overlaps counted once).
int64_t DamageRegionArea(const SArray<SRect>& region) {
    if (region.empty()) {
        return 0;
    }
    SRect box = region[0];
    for (const SRect& r : region) {
        box = SRect(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                    std::max(box.bottom, r.bottom));
    }
    return static_cast<int64_t>(box.right - box.left) * (box.bottom - box.top);
}

class DamagePaint : public GuiTest::HeadlessWindowTest {
protected:
    DamageTile* tile(SWidget* parent, SRectF rect, SColorF fill, SWidget_Style* style = nullptr) {
        auto* made = new DamageTile();
        made->fill = fill;
        Construct(made, style);
        return place(parent, made, rect);
    }
    // A view blurring what lies behind it, with the blur's sigma.
    SEffectView* blurView(SWidget* parent, SRectF rect, float sigma) {
        auto* blur = new SEffectView();
        SEffectView::ConstructArgs args = SEffectView::MakeConstructArgs();
        blur->construct(&args);
        place(parent, blur, rect);
        blur->getStyle()->setBlur(sigma);
        return blur;
    }

    // One frame as the application runs it, then the same state painted whole: no pixel may differ. `partial`:
    // the frame must have redrawn only a part of the window (at most `maxArea` pixels when given).
    // Returns the region the frame redrew.
    // `look` runs right after the frame, before the full repaint.
    SArray<SRect> step(const std::string& name, bool partial, int64_t maxArea = -1,
                       const std::function<void()>& look = {}) {
        SCOPED_TRACE(name);
        const uint64_t painted = context().getPaintedFrames();
        context().onTick(1.0f / 60.0f);
        if (look) {
            look();
        }
        const SArray<SRect> region = context().getLastPaintRegion();
        if (context().getPaintedFrames() == painted) {
            partial = false; // nothing drawn at all
        }
        const Picture drawn = TestSupport::ReadBack(context().getMainTarget());
        EXPECT_FALSE(drawn.writePng("DamagePaintTest_" + name).empty());
        if (partial) {
            EXPECT_FALSE(region.empty()) << "the frame repainted the whole window";
            if (maxArea >= 0) {
                std::string rects;
                for (const SRect& r : region) {
                    rects += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
                             std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
                }
                EXPECT_LE(DamageRegionArea(region), maxArea) << rects;
            }
        }
        context().damageAll();
        Orv::SGuiContextProbe::paintWindow(context());
        const Picture whole = TestSupport::ReadBack(context().getMainTarget());
        int differing = 0;
        for (unsigned y = 0; y < drawn.height; ++y) {
            for (unsigned x = 0; x < drawn.width; ++x) {
                if (!(drawn.at(x, y) == whole.at(x, y))) {
                    if (differing == 0) {
                        ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
                    }
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        if (differing != 0) {
            whole.writePng("DamagePaintTest_" + name + "_Whole");
        }
        return region;
    }
};

// A sequence of the changes a running program makes, each frame checked against a full repaint.
TEST_F(DamagePaint, EveryFrameEqualsAFullRepaint) {
    if (window == nullptr || context().getMainTarget() == nullptr) {
        return;
    }
    DamageTile* backdrop = tile(window, SRectF(0, 0, 200, 120), SColorF(0.2f, 0.2f, 0.25f, 1.0f));
    DamageTile* a = tile(backdrop, SRectF(10, 10, 40, 30), SColorF(1, 0, 0, 1));
    DamageTile* b = tile(backdrop, SRectF(55, 10, 40, 30), SColorF(0, 1, 0, 1));
    DamageTile* strip = tile(backdrop, SRectF(10, 50, 180, 16), SColorF(0, 0, 0.5f, 1));
    strip->column = 20.0f;
    auto* clipStyle = new SWidget_Style();
    clipStyle->Clip(EClipType::ClipToBounds, true);
    DamageTile* view = tile(backdrop, SRectF(110, 10, 80, 35), SColorF(0.1f, 0.1f, 0.1f, 1), clipStyle);
    std::vector<DamageTile*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(tile(view, SRectF(4, 4 + 12.0f * i, 72, 10), SColorF(0.2f * i, 1.0f - 0.15f * i, 0.5f, 1)));
    }
    auto* fadeStyle = new SWidget_Style();
    DamageTile* group = tile(backdrop, SRectF(10, 75, 40, 20), SColorF(1, 1, 0, 1), fadeStyle);
    tile(group, SRectF(30, 10, 40, 30), SColorF(0, 1, 1, 1)); // sticks out of its parent

    SButton::ConstructArgs args = SButton::MakeConstructArgs();
    auto* button = new SButton();
    button->construct(&args);
    place(backdrop, button, SRectF(120, 80, 60, 24));

    frame("DamagePaintTest_First");

    // A widget's colour: only its box.
    a->fill = SColorF(0, 0, 1, 1);
    a->invalidate(EInvalidFlag::Paint);
    step("Colour", true, 50 * 40);

    // A cursor column inside a wide widget: only the two columns.
    strip->moveColumn(120.0f);
    const SArray<SRect> columns = step("Column", true);
    int64_t columnPixels = 0;
    for (const SRect& r : columns) {
        columnPixels += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
    }
    EXPECT_LE(columnPixels, 2 * 8 * 24) << "more than the two columns";

    // Scrolled content inside a clip: the view's box at most.
    for (DamageTile* row : rows) {
        row->setPosition(row->getGeometry().getLocalPosition() - SVec2(0.0f, 7.0f));
    }
    view->invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint); // as a scrolling view does
    step("Scroll", true, 90 * 45);

    // The pointer over the button: its hover state fades in over the following frames.
    context().onMouseEnter(SVec2(150, 92));
    context().onMouseMove(SVec2(150, 92));
    for (int i = 0; i < 60 && (button->getCurrentState() != U8String("hover") || button->isTransitioning()); ++i) {
        step("Hover" + std::to_string(i), true, 70 * 34);
    }
    EXPECT_EQ(button->getCurrentState(), U8String("hover"));

    // A pop-up over the window, then gone.
    auto* popupStyle = new SWidget_Style();
    popupStyle->Popup(true, true).ZOrder(5, true);
    DamageTile* popup = tile(window, SRectF(30, 20, 100, 60), SColorF(0.9f, 0.9f, 0.9f, 1), popupStyle);
    step("PopupOpen", true);
    popup->destroy();
    step("PopupClosed", true);

    // A widget moved, a widget hidden, and a fade of a parent whose child reaches out of it.
    a->setPosition(SVec2(20, 20));
    a->invalidate(EInvalidFlag::Layout);
    step("Moved", true);
    b->getStyle()->setVisibility(EVisibility::Hidden);
    step("Hidden", true);
    fadeStyle = group->getStyle();
    fadeStyle->setOpacity(0.5f);
    step("Faded", true);

    // A frame that changed nothing draws nothing.
    const uint64_t painted = context().getPaintedFrames();
    context().onTick(1.0f / 60.0f);
    EXPECT_EQ(context().getPaintedFrames(), painted);
}

// Clip masks (rounded, drawn into the shared mask targets under the region's scissor) and render transforms.
TEST_F(DamagePaint, MasksAndTransformsRepaintAsAWhole) {
    if (window == nullptr || context().getMainTarget() == nullptr) {
        return;
    }
    tile(window, SRectF(0, 0, 200, 120), SColorF(0.2f, 0.2f, 0.25f, 1.0f));
    auto* roundStyle = new SWidget_Style();
    roundStyle->Clip(EClipType::ClipToBounds, true).ClipRadius(SRectCornerF(12.0f), true);
    DamageTile* rounded = tile(window, SRectF(10, 10, 80, 60), SColorF(0, 0, 1, 1), roundStyle);
    DamageTile* inner = tile(rounded, SRectF(-10, 20, 120, 20), SColorF(1, 0, 0, 1)); // spills out of the mask
    auto* turnStyle = new SWidget_Style();
    turnStyle->RenderTransform_Rotation(SRotator(0, 0, 30), true);
    DamageTile* turned = tile(window, SRectF(120, 30, 40, 40), SColorF(0, 1, 0, 1), turnStyle);
    frame("DamagePaintTest_MasksFirst");

    inner->fill = SColorF(1, 1, 0, 1);
    inner->invalidate(EInvalidFlag::Paint);
    step("MaskedChild", true, 100 * 50); // the mask's box, not the window

    turned->getStyle()->setRenderTransform_Rotation(SRotator(0, 0, 60));
    step("Turned", true);

    turned->fill = SColorF(1, 0, 1, 1);
    turned->invalidate(EInvalidFlag::Paint);
    step("TurnedColour", true);
}

// A repaint of much of a rounded panel draws the panel's inside, away from its rounded corners and edges, in a pass
// of its own that writes no mask, and the parts around it in passes that do: the picture is a full repaint's, the
// corners cut round.
TEST_F(DamagePaint, ARoundedPanelsInsideIsDrawnWithoutItsMask) {
    if (window == nullptr || context().getMainTarget() == nullptr) {
        return;
    }
    Orv::SGuiContextProbe::smallestCutInside(context(), 1000);
    tile(window, SRectF(0, 0, 200, 120), SColorF(0.2f, 0.2f, 0.25f, 1.0f));
    auto* roundStyle = new SWidget_Style();
    roundStyle->Clip(EClipType::ClipToBounds, true).ClipRadius(SRectCornerF(12.0f), true);
    DamageTile* panel = tile(window, SRectF(10, 10, 180, 100), SColorF(0, 0, 1, 1), roundStyle);
    // A view over all of the panel, whose corners the mask cuts, and a row spilling out of both sides.
    DamageTile* view = tile(panel, SRectF(0, 0, 180, 100), SColorF(0.1f, 0.6f, 0.3f, 1));
    view->column = 90.0f;
    tile(panel, SRectF(-20, 50, 220, 10), SColorF(1, 0, 0, 1));
    frame("DamagePaintTest_RoundedInsideFirst");

    const struct {
        const char* name;
        SColorF fill;
        float column;
    } changes[] = {
        {"RoundedInsideColour", SColorF(0.9f, 0.8f, 0.1f, 1), 90.0f},
        {"RoundedInsideColumn", SColorF(0.9f, 0.8f, 0.1f, 1), 20.0f},
        {"RoundedInsideBack", SColorF(0.1f, 0.6f, 0.3f, 1), 170.0f},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        view->fill = change.fill;
        view->column = change.column;
        view->invalidate(EInvalidFlag::Paint);
        const uint64_t masksBefore = context().getMaskWrites();
        step(change.name, true, -1, [&] {
            const uint64_t masks = context().getMaskWrites() - masksBefore;
            const SArray<SRect>& passes = context().getLastPasses();
            ASSERT_EQ(passes.size(), 5) << "above, left of, inside, right of and below the inside";
            // The inside: clear of the 12-pixel corners and the edges.
            const SRect& inside = passes[2];
            EXPECT_GE(inside.left, 10 + 2);
            EXPECT_GE(inside.top, 10 + 12 + 2);
            EXPECT_LE(inside.right, 190 - 2);
            EXPECT_LE(inside.bottom, 110 - 12 - 2);
            EXPECT_GT(static_cast<int64_t>(inside.right - inside.left) * (inside.bottom - inside.top), 150 * 60);
            EXPECT_EQ(masks, passes.size() - 1u) << "every pass but the inside's writes the mask";
            const Picture drawn = TestSupport::ReadBack(context().getMainTarget());
            EXPECT_EQ(drawn.at(11, 11), drawn.at(3, 3)) << "the corner cut round";
            EXPECT_EQ(drawn.at(5, 65), drawn.at(3, 3)) << "the row cut at the panel's edge";
            EXPECT_EQ(drawn.at(15, 65), (TestSupport::Rgba{255, 0, 0, 255})) << "the row inside";
        });
    }
}

// However many places are damaged, the region keeps a few rectangles that cover them all, and several
// rectangles that cover most of the window become the whole window (a pass each would cost more); one
// rectangle stays one pass, which costs less than the whole window.
TEST_F(DamagePaint, TheRegionStaysFewRectanglesCoveringEveryPlace) {
    if (window == nullptr || context().getMainTarget() == nullptr) {
        return;
    }
    frame("DamagePaintTest_RegionFirst");
    std::vector<SRect> places;
    for (int i = 0; i < 20; ++i) {
        const int x = (i * 37) % 96; // all within 100 x 50 pixels: never most of the window
        const int y = (i * 53) % 46;
        places.emplace_back(x, y, x + 4, y + 4);
        context().damagePixels(SRectF(static_cast<float>(x), static_cast<float>(y), x + 4.0f, y + 4.0f));
    }
    ASSERT_FALSE(context().isDamagedAll());
    const SArray<SRect>& region = context().getDamage();
    EXPECT_LE(region.size(), SGuiContext::MaxDamageRects);
    for (const SRect& place : places) {
        bool covered = false;
        for (const SRect& r : region) {
            covered = covered || (r.left <= place.left && r.top <= place.top && place.right <= r.right &&
                                  place.bottom <= r.bottom);
        }
        EXPECT_TRUE(covered) << place.left << "," << place.top;
    }
    context().damagePixels(SRectF(0, 0, 180, 100));
    ASSERT_FALSE(context().isDamagedAll()) << "one rectangle over 75 % of the window";
    EXPECT_EQ(context().getDamage().size(), 1);
    context().damagePixels(SRectF(190, 110, 196, 116));
    EXPECT_TRUE(context().isDamagedAll()) << "two rectangles over 75 % of the window";
}

// A blurring view reads what lies behind it: damage near it is redrawn with all it reads in one pass. Its area
// may reach past the window's edge, and the frame still ends with the window's picture.
TEST_F(DamagePaint, ABlurAtTheWindowsEdgeIsRedrawnWithWhatItReads) {
    if (window == nullptr || context().getMainTarget() == nullptr) {
        return;
    }
    DamageTile* backdrop = tile(window, SRectF(0, 0, 200, 120), SColorF(0.2f, 0.2f, 0.25f, 1.0f));
    backdrop->column = 50.0f;
    blurView(window, SRectF(0, 0, 60, 40), 8.0f);
    step("BlurEdgeFirst", false);
    backdrop->moveColumn(30.0f);
    step("BlurEdgeColumnUnder", true);
    backdrop->moveColumn(150.0f);
    step("BlurEdgeColumnAway", false);
}

// A line across the window moving under a small blurring view: the view's area is redrawn in one pass, and the
// line's parts above and below it in passes of their own, not the box around the area and the whole line.
TEST_F(DamagePaint, ALineUnderABlurRedrawsTheBlursAreaAndTheRestOfTheLine) {
    if (window == nullptr || context().getMainTarget() == nullptr) {
        return;
    }
    DamageTile* backdrop = tile(window, SRectF(0, 0, 200, 120), SColorF(0.2f, 0.2f, 0.25f, 1.0f));
    backdrop->column = 135.0f;
    blurView(window, SRectF(120, 30, 40, 20), 0.1f);
    step("LineUnderBlurFirst", false);
    backdrop->moveColumn(145.0f);
    const SArray<SRect> region = step("LineUnderBlurMoved", true);
    int64_t pixels = 0;
    std::string rects;
    for (const SRect& r : region) {
        pixels += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
        rects += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
                 std::to_string(r.bottom) + ")";
    }
    // The box around the region is the one around the blur's area and the whole line; the rectangles cover much
    // less of it, and none holds both the view and the line's lower part.
    EXPECT_LT(pixels, DamageRegionArea(region) * 3 / 4) << rects;
    for (const SRect& r : region) {
        EXPECT_FALSE(r.left <= 120 && 160 <= r.right && 100 <= r.bottom) << rects;
    }
}

} // namespace
