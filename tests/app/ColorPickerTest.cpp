// The colour picker: RGBA numbers through HSV and back, the strip's and the square's clamping, and the
// swatch with its pop-up in shown windows (SDL's offscreen driver): the pop-up opens with the swatch's colour,
// drags on the strip keep the alpha, the alpha box alone changes only the alpha, 255 everywhere gives opaque
// white, every change reaches the owner at once (and once more when the pop-up closes), and a swatch that
// goes first is never reached. The opened pop-up is written as a PNG.

#include "app/services/ClassRegistration.h"
#include "app/widgets/UIColorPicker.h"
#include "app/widgets/UIColorPickerHue.h"
#include "app/widgets/UIColorPickerSV.h"
#include "app/widgets/UIColorPickerWindow.h"
#include "orvapp/application/SApplication.h"
#include "orvapp/text/SFontCollection.h"
#include "orvcore/math/HSV.h"
#include "orvgui/controls/SSpinBox.h"
#include "orvgui/controls/STextEditBox.h"
#include "orvgui/controls/SWindow.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/xml/SWidgetRef.h"
#include "tests/orvgui/WindowFixture.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Orv;
using Qvk::UIColorPicker;
using Qvk::UIColorPickerHue;
using Qvk::UIColorPickerSV;
using Qvk::UIColorPickerWindow;

namespace {

// Turns a 0..1 channel into its 0..255 number through the picker window's own rounding, so every
// check compares the numbers the boxes show.
int Number(float channel) {
    return UIColorPickerWindow::ChannelNumber(channel);
}

// Each colour goes RGB to HSV and back; the colour channels may drift by one unit, but the alpha
// must return exactly and the hue must never be NaN, which matters for greys, whose hue is
// undefined.
TEST(ColorPickerNumbers, RgbaNumbersRoundTripThroughHsvWithinOneUnit) {
    // A grid over the whole cube with its corners, greys and near-greys.
    for (int r = 0; r <= 255; r += 15) {
        // Each step divides 255 (15 times 17, 17 times 15, 51 times 5), so every channel reaches
        // both 0 and 255 and the grid holds all eight corners of the cube: 18 x 16 x 6 x 4 = 6912
        // cases in all.
        for (int g = 0; g <= 255; g += 17) {
            for (int b = 0; b <= 255; b += 51) {
                // Alpha 0, 1, 128 and 255 cover both ends, the smallest step and the middle; HSV
                // carries it through untouched, so it is compared exactly below.
                for (int a : {0, 1, 128, 255}) {
                    const SColorF color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
                    const HSV hsv = color.toHSV();
                    ASSERT_FALSE(std::isnan(hsv.h)) << r << ' ' << g << ' ' << b;
                    const SColorF back = HSV(hsv.h, hsv.s, hsv.v, hsv.a).toRGB();
                    // ASSERT stops at the first bad colour, so a broken conversion reports one
                    // case rather than thousands; the streamed channels name that case.
                    ASSERT_NEAR(Number(back.r), r, 1) << r << ' ' << g << ' ' << b;
                    ASSERT_NEAR(Number(back.g), g, 1) << r << ' ' << g << ' ' << b;
                    ASSERT_NEAR(Number(back.b), b, 1) << r << ' ' << g << ' ' << b;
                    ASSERT_EQ(Number(back.a), a);
                }
            }
        }
    }
}

// The expected numbers follow rounding to nearest with halves away from zero: 0.5 is 127.5 and
// gives 128, while 127.49 stays at 127; the ends give exactly 0 and 255.
TEST(ColorPickerNumbers, ChannelNumbersRoundHalvesAwayFromZero) {
    EXPECT_EQ(Number(0.0f), 0);
    EXPECT_EQ(Number(1.0f), 255);
    EXPECT_EQ(Number(0.5f), 128); // 127.5
    EXPECT_EQ(Number(127.49f / 255.0f), 127);
    // One unit above zero must survive the division by 255 and the rounding back.
    EXPECT_EQ(Number(1.0f / 255.0f), 1);
}

TEST(ColorPickerNumbers, HueAndSquareClampToTheirEdges) {
    struct HueCase {
        float y;
        float expected;
    };
    // The cases expect y / height times 360, clamped to [0, 360]: on a 120-tall strip, 60 gives
    // 180, -30 gives 0 and 500 gives 360.
    for (const HueCase& c : {HueCase{-30.0f, 0.0f}, HueCase{0.0f, 0.0f}, HueCase{60.0f, 180.0f},
                             HueCase{120.0f, 360.0f}, HueCase{500.0f, 360.0f}}) {
        EXPECT_FLOAT_EQ(UIColorPickerHue::HueAt(c.y, 120.0f), c.expected) << c.y;
    }
    // With a height of 0 the case expects hue 0 rather than whatever y / 0 would give.
    EXPECT_FLOAT_EQ(UIColorPickerHue::HueAt(10.0f, 0.0f), 0.0f) << "a strip without height";
    struct SquareCase {
        SVec2 at;
        SVec2 expected;
    };
    const SVec2 size(100.0f, 50.0f);
    // The cases expect saturation x / width and value 1 - y / height, each clamped to [0, 1]: in a
    // 100 x 50 square, (25, 25) gives (0.25, 0.5), (100, 0) gives (1, 1), and (250, 90) gives x
    // 2.5 and value -0.8, clamped to (1, 0).
    for (const SquareCase& c :
         {SquareCase{SVec2(-10.0f, -10.0f), SVec2(0.0f, 1.0f)}, SquareCase{SVec2(250.0f, 90.0f), SVec2(1.0f, 0.0f)},
          SquareCase{SVec2(25.0f, 25.0f), SVec2(0.25f, 0.5f)}, SquareCase{SVec2(100.0f, 0.0f), SVec2(1.0f, 1.0f)},
          SquareCase{SVec2(0.0f, 50.0f), SVec2(0.0f, 0.0f)}}) {
        const SVec2 sv = UIColorPickerSV::SaturationValueAt(c.at, size);
        EXPECT_FLOAT_EQ(sv.x, c.expected.x) << c.at.x << ',' << c.at.y;
        EXPECT_FLOAT_EQ(sv.y, c.expected.y) << c.at.x << ',' << c.at.y;
    }
}

// The strip's top is hue 0 and its bottom hue 360; both must give the same RGB for every
// saturation and value, so dragging to either end picks the same red.
TEST(ColorPickerNumbers, HueThreeSixtyIsHueZero) {
    for (float s : {0.0f, 0.3f, 1.0f}) {
        for (float v : {0.0f, 0.6f, 1.0f}) {
            const SColorF top = HSV(0.0f, s, v).toRGB();
            const SColorF bottom = HSV(360.0f, s, v).toRGB();
            EXPECT_EQ(top, bottom) << s << ' ' << v;
        }
    }
}

// Each test gets a shown 400 x 400 owner window at (40, 40); makeSwatch puts swatches on it and
// every colour they report is appended to reports in order.
class ColorPicker : public GuiTest::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A skipped or failed base set-up leaves nothing to build the owner on, so the rest is not
        // run.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The program's own widget classes are made known before any swatch or pop-up is built.
        Qvk::RegisterProgramClasses();
        // The labels and numbers in the picture need a face.
        TestSupport::AddCjkFont();
        SWindow::ConstructArgs ownerArgs = SWindow::MakeConstructArgs();
        ownerArgs.position = SVec2(40.0f, 40.0f);
        ownerArgs.size = SVec2(400.0f, 400.0f);
        owner = make<SWindow>(ownerArgs);
        owner->show();
    }
    void TearDown() override {
        // A test may end with its pop-up still open; it is closed before the base tear-down runs.
        if (application().getPopupedWindow() != nullptr) {
            application().closePopupWindow();
        }
        WindowFixture::TearDown();
    }

    // A 40 x 20 swatch pinned top-left at (30, 30) of the owner's content, whose colorChanged
    // appends to reports; the owner is settled at once so the swatch has a place to be clicked.
    UIColorPicker* makeSwatch(const SColorF& color) {
        UIColorPicker::ConstructArgs args = UIColorPicker::MakeConstructArgs();
        args.color = color;
        args.colorChanged = [this](const SColorF& changed) { reports.push_back(changed); };
        // The cast takes the style MakeConstructArgs made as a control-widget style, and the
        // setters below change it in place before construct reads it.
        auto& style = *static_cast<SControlWidget_Style*>(args.style.get());
        style.HAlign(EHAlign::Left, false).VAlign(EVAlign::Top, false);
        style.Margin(SRectF(30.0f, 30.0f, 0.0f, 0.0f), false).Width(40.0f, false).Height(20.0f, false);
        auto* swatch = new UIColorPicker();
        swatch->construct(&args);
        owner->getContent()->addWidget(swatch);
        settle(owner);
        return swatch;
    }
    // Lays the window out and paints it, so that its controls have their places.
    void settle(SAbstractWindow* window) {
        for (int i = 0; i < 3; ++i) {
            pump();
            window->getContext()->onTick(0.016f);
        }
    }
    // Midpoint of the pixel rectangle: a widget from 30 to 70 across and 30 to 50 down gives (50,
    // 40).
    static SVec2 Middle(const SWidget* widget) {
        const SRectF rect = widget->getGeometry().getPixelRect();
        return SVec2((rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f);
    }
    // Presses the swatch; the pop-up it opened, or null.
    UIColorPickerWindow* open(UIColorPicker* swatch) {
        // The owner runs one frame after the click before the application is asked for its pop-up.
        click(owner, Middle(swatch));
        owner->getContext()->onTick(0.016f);
        // No pop-up, or one of another type, yields null, which each test asserts against before
        // going on.
        auto* window = dynamic_cast<UIColorPickerWindow*>(application().getPopupedWindow());
        if (window != nullptr) {
            settle(window);
        }
        return window;
    }
    // A left drag on `widget` of `window` from its point `from` to `to` (units from its top-left corner),
    // which may lie outside it.
    void drag(SAbstractWindow* window, SWidget* widget, SVec2 from, SVec2 to) {
        SGuiContext* context = window->getContext();
        const SVec2 origin = widget->getGeometry().getAbsolutePosition();
        // Enter, move and press all happen at the start point, with a frame between steps, so the
        // press lands on the widget before anything moves; points are made absolute from the
        // widget's position.
        context->onMouseEnter(origin + from);
        context->onMouseMove(origin + from);
        context->onTick(0.016f);
        context->onMouseDown(EMouseButton::Left, origin + from);
        context->onTick(0.016f);
        // The midpoint adds a move between press and end, so one drag gives at least two moves for
        // the picker to report.
        context->onMouseMove(origin + SVec2((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f));
        context->onTick(0.016f);
        context->onMouseMove(origin + to);
        context->onTick(0.016f);
        context->onMouseUp(EMouseButton::Left, origin + to);
        context->onTick(0.016f);
    }
    // Types `text` into the number box as the keyboard does, then Enter.
    void type(SAbstractWindow* window, SSpinBox* box, const std::u16string& text) {
        SGuiContext* context = window->getContext();
        // The box is emptied and focused first, so the typed characters make the whole new number
        // instead of joining the old one; Enter then confirms it.
        box->getTextEdit()->setText(U8String());
        box->getTextEdit()->focus(true);
        for (char16_t unit : text) {
            context->onKeyChar(unit, false);
        }
        context->onKeyDown(SKey::Enter);
        context->onKeyUp(SKey::Enter);
        context->onTick(0.016f);
    }
    // Compared on the 0..255 scale, so float differences inside one unit never fail a check.
    static void ExpectColor(const SColorF& actual, int r, int g, int b, int a) {
        EXPECT_EQ(Number(actual.r), r);
        EXPECT_EQ(Number(actual.g), g);
        EXPECT_EQ(Number(actual.b), b);
        EXPECT_EQ(Number(actual.a), a);
    }

    SWindow* owner = nullptr;
    std::vector<SColorF> reports;
};

TEST_F(ColorPicker, PressingTheSwatchOpensThePopupBelowItWithItsColour) {
    const SColorF color(1.0f, 0.5f, 0.0f, 0.25f);
    UIColorPicker* swatch = makeSwatch(color);
    EXPECT_EQ(swatch->getStyle()->getBackgroundColor(), color);
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr) << "no pop-up";
    EXPECT_EQ(window->getPicker(), swatch);
    EXPECT_EQ(window->getColor(), color);
    EXPECT_EQ(window->getGeometry().getSize(), SVec2(240.0f, 175.0f));
    EXPECT_TRUE(reports.empty()) << "opening reports nothing";
    // (1, 0.5, 0, 0.25) on the 0..255 scale: 0.5 times 255 is 127.5, rounded to 128; 0.25 times
    // 255 is 63.75, rounded to 64.
    EXPECT_EQ(window->getRedBox()->getValue(), 255);
    EXPECT_EQ(window->getGreenBox()->getValue(), 128);
    EXPECT_EQ(window->getBlueBox()->getValue(), 0);
    EXPECT_EQ(window->getAlphaBox()->getValue(), 64);
    // Orange: max 1, min 0, so hue is 60 x (g - b) / (max - min) = 60 x 0.5 = 30, with saturation
    // and value both 1.
    EXPECT_NEAR(window->getHueStrip()->getHue(), 30.0f, 0.01f);
    EXPECT_NEAR(window->getSvSquare()->getHue(), 30.0f, 0.01f);
    EXPECT_EQ(window->getSvSquare()->getSaturationValue(), SVec2(1.0f, 1.0f));

    // The panel's top-left corner lies on the swatch's bottom-left corner.
    const SRectF margin = window->getStyle()->getBackgroundMargin();
    // The swatch's bottom-left corner on screen: the owner's position, plus the swatch's place in
    // the owner, plus its height.
    const SVec2 swatchCorner = owner->getPosition() + swatch->getGeometry().getAbsolutePosition() +
                               SVec2(0.0f, swatch->getGeometry().getSize().y);
    // The pop-up window extends beyond its visible panel by the background margin, so the margin
    // is added to find the panel's corner.
    const SVec2 panel = window->getPosition() + SVec2(margin.left, margin.top);
    EXPECT_NEAR(panel.x, swatchCorner.x, 1.0f);
    EXPECT_NEAR(panel.y, swatchCorner.y, 1.0f);

    // As it shows: the strip red at the top, the square white at its top-left corner, orange at its top-right
    // and black at the bottom.
    window->getContext()->markDirty(EInvalidFlag::Tree | EInvalidFlag::Layout | EInvalidFlag::Paint);
    window->getContext()->onTick(0.016f);
    const TestSupport::Picture picture = TestSupport::ReadBack(window->getContext()->getMainTarget());
    EXPECT_FALSE(picture.writePng("ColorPickerPopup").empty());
    const auto pixel = [&](SWidget* widget, float x, float y) {
        const SRectF rect = widget->getGeometry().getPixelRect();
        // Pixels are taken at offsets inside a widget's pixel rectangle, truncated to whole
        // pixels.
        return picture.at(static_cast<unsigned>(rect.left + x), static_cast<unsigned>(rect.top + y));
    };
    UIColorPickerHue* strip = window->getHueStrip();
    const SVec2 square = window->getSvSquare()->getGeometry().getSize();
    EXPECT_TRUE(TestSupport::Near(pixel(strip, 10.0f, 2.0f), {255, 0, 0, 255}, 24)) << "strip top";
    EXPECT_TRUE(TestSupport::Near(pixel(window->getSvSquare(), 2.0f, 2.0f), {255, 255, 255, 255}, 24))
        << "square top-left";
    EXPECT_TRUE(TestSupport::Near(pixel(window->getSvSquare(), square.x / 2.0f, square.y - 2.0f), {0, 0, 0, 255}, 16))
        << "square bottom";
    // Near the top-right the square shows hue 30 at saturation 1 and value close to 1, an orange
    // of about (255, 128, 0), so the bounds are loose.
    const TestSupport::Rgba right = pixel(window->getSvSquare(), square.x - 8.0f, 12.0f);
    EXPECT_GT(right.r, 200);
    EXPECT_GT(right.g, 90);
    EXPECT_LT(right.b, 60);
}

TEST_F(ColorPicker, GreyAndBlackOpenWithHueAndSaturationZero) {
    for (const SColorF& color : {SColorF(0.5f, 0.5f, 0.5f, 1.0f), SColorF::Black}) {
        // Failures are tagged with the colour's red number, 128 for the grey and 0 for black.
        SCOPED_TRACE(Number(color.r));
        UIColorPicker* swatch = makeSwatch(color);
        UIColorPickerWindow* window = open(swatch);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getHueStrip()->getHue(), 0.0f);
        EXPECT_EQ(window->getSvSquare()->getHue(), 0.0f);
        // A grey has saturation 0 and value equal to its level, so 0.5 gives (0, 0.5) and black
        // (0, 0).
        EXPECT_EQ(window->getSvSquare()->getSaturationValue(), SVec2(0.0f, color.r));
        // Closed and destroyed so the next colour gets a fresh swatch and pop-up.
        application().closePopupWindow();
        swatch->destroyAll(false);
    }
}

TEST_F(ColorPicker, DraggingTheHueStripKeepsTheAlphaAndClampsAtItsEnds) {
    // 0.4 times 255 is 102, the alpha every report below must keep.
    UIColorPicker* swatch = makeSwatch(SColorF(0.0f, 0.0f, 1.0f, 0.4f)); // blue: hue 240, s 1, v 1
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr);
    UIColorPickerHue* strip = window->getHueStrip();
    const float height = strip->getGeometry().getSize().y;
    ASSERT_GT(height, 60.0f);

    // Down past the bottom: 360, which is red.
    drag(window, strip, SVec2(10.0f, height / 2.0f), SVec2(10.0f, height + 40.0f));
    EXPECT_FALSE(strip->isDragging());
    EXPECT_EQ(strip->getHue(), 360.0f);
    EXPECT_EQ(window->getSvSquare()->getHue(), 360.0f);
    // A drag makes a press and two moves, so at least three reports means each step reached the
    // owner.
    ASSERT_GE(reports.size(), 3u) << "every step of the drag is reported";
    for (const SColorF& reported : reports) {
        EXPECT_EQ(Number(reported.a), 102) << "the alpha stays";
    }
    ExpectColor(reports.back(), 255, 0, 0, 102);
    ExpectColor(swatch->getColor(), 255, 0, 0, 102);
    // The swatch's background follows its colour.
    EXPECT_EQ(swatch->getStyle()->getBackgroundColor(), swatch->getColor());
    EXPECT_EQ(window->getRedBox()->getValue(), 255);
    EXPECT_EQ(window->getGreenBox()->getValue(), 0);
    EXPECT_EQ(window->getBlueBox()->getValue(), 0);
    EXPECT_EQ(window->getAlphaBox()->getValue(), 102);

    // Up past the top: 0, the same red.
    const SColorF atBottom = reports.back();
    drag(window, strip, SVec2(10.0f, height / 3.0f), SVec2(10.0f, -25.0f));
    EXPECT_EQ(strip->getHue(), 0.0f);
    EXPECT_EQ(reports.back(), atBottom);

    // A right press picks nothing.
    const size_t before = reports.size();
    SGuiContext* context = window->getContext();
    const SVec2 at = strip->getGeometry().getAbsolutePosition() + SVec2(10.0f, height / 2.0f);
    // Only the left button drags; a right press and release must leave the hue and the reports as
    // they were.
    context->onMouseDown(EMouseButton::Right, at);
    context->onTick(0.016f);
    context->onMouseUp(EMouseButton::Right, at);
    EXPECT_EQ(reports.size(), before);
    EXPECT_EQ(strip->getHue(), 0.0f);
}

TEST_F(ColorPicker, DraggingTheSquareClampsSaturationAndValueAndKeepsTheAlpha) {
    // 0.8 times 255 is 204, the alpha every report must keep.
    UIColorPicker* swatch = makeSwatch(SColorF(0.0f, 1.0f, 0.0f, 0.8f)); // green: hue 120
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr);
    UIColorPickerSV* square = window->getSvSquare();
    const SVec2 size = square->getGeometry().getSize();
    ASSERT_GT(size.x, 40.0f);

    // size / 2 is the square's centre; past the bottom-left corner both clamp to 0, so value 0 is
    // black.
    drag(window, square, size / SVec2(2.0f), SVec2(-50.0f, size.y + 50.0f)); // past the bottom-left corner
    EXPECT_EQ(square->getSaturationValue(), SVec2(0.0f, 0.0f));
    ExpectColor(reports.back(), 0, 0, 0, 204);

    // Past the top-right corner both clamp to 1, which with hue 120 gives pure green.
    drag(window, square, size / SVec2(2.0f), SVec2(size.x + 50.0f, -50.0f)); // past the top-right corner
    EXPECT_EQ(square->getSaturationValue(), SVec2(1.0f, 1.0f));
    ExpectColor(reports.back(), 0, 255, 0, 204);
    EXPECT_EQ(window->getHueStrip()->getHue(), 120.0f) << "the square leaves the hue alone";
    EXPECT_EQ(window->getGreenBox()->getValue(), 255);
    ExpectColor(swatch->getColor(), 0, 255, 0, 204);
}

TEST_F(ColorPicker, TheAlphaBoxAloneChangesOnlyTheAlpha) {
    UIColorPicker* swatch = makeSwatch(SColorF(0.2f, 0.4f, 0.8f, 1.0f));
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr);
    const float hue = window->getHueStrip()->getHue();
    const SVec2 sv = window->getSvSquare()->getSaturationValue();

    // Typing 64 changes only the alpha; RGB stays (51, 102, 204), so hue, saturation and value
    // must stay within 0.001.
    type(window, window->getAlphaBox(), u"64");
    ASSERT_FALSE(reports.empty()) << "the change was not reported";
    ExpectColor(reports.back(), 51, 102, 204, 64);
    ExpectColor(swatch->getColor(), 51, 102, 204, 64);
    EXPECT_NEAR(window->getHueStrip()->getHue(), hue, 0.001f);
    EXPECT_NEAR(window->getSvSquare()->getHue(), hue, 0.001f);
    EXPECT_NEAR(window->getSvSquare()->getSaturationValue().x, sv.x, 0.001f);
    EXPECT_NEAR(window->getSvSquare()->getSaturationValue().y, sv.y, 0.001f);
    EXPECT_EQ(window->getRedBox()->getValue(), 51);
}

TEST_F(ColorPicker, TwoFiftyFiveInEveryBoxGivesOpaqueWhiteAndTheStripAndSquareFollow) {
    // Blue with alpha 0, so each box moves the colour from a known start.
    UIColorPicker* swatch = makeSwatch(SColorF(0.0f, 0.0f, 1.0f, 0.0f));
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr);
    // Red 255 with blue 255 is magenta: max 1, min 0, green 0, hue 300.
    type(window, window->getRedBox(), u"255");
    ASSERT_FALSE(reports.empty());
    ExpectColor(reports.back(), 255, 0, 255, 0);
    EXPECT_EQ(window->getHueStrip()->getHue(), 300.0f) << "magenta";
    type(window, window->getGreenBox(), u"255");
    type(window, window->getBlueBox(), u"255");
    type(window, window->getAlphaBox(), u"255");
    // A box also confirms (and reports) again as the focus leaves it.
    EXPECT_EQ(reports.back(), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(swatch->getColor(), SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    // White, like grey, opens with hue 0 and saturation 0, with value 1.
    EXPECT_EQ(window->getHueStrip()->getHue(), 0.0f);
    EXPECT_EQ(window->getSvSquare()->getHue(), 0.0f);
    EXPECT_EQ(window->getSvSquare()->getSaturationValue(), SVec2(0.0f, 1.0f));
}

TEST_F(ColorPicker, ClosingThePopupReportsTheColourOnceMore) {
    UIColorPicker* swatch = makeSwatch(SColorF(0.2f, 0.4f, 0.8f, 1.0f));
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr);
    // Red 10 makes the colour (10, 102, 204, 255).
    type(window, window->getRedBox(), u"10");
    ASSERT_FALSE(reports.empty());
    const size_t before = reports.size();
    // Closing reports the colour once more, seen after the owner's next frame.
    application().closePopupWindow();
    owner->getContext()->onTick(0.016f);
    ASSERT_GT(reports.size(), before);
    EXPECT_EQ(reports.back(), swatch->getColor());
    ExpectColor(reports.back(), 10, 102, 204, 255);
}

TEST_F(ColorPicker, APopupOutlivingItsSwatchNoLongerReachesIt) {
    UIColorPicker* swatch = makeSwatch(SColorF(0.2f, 0.4f, 0.8f, 1.0f));
    UIColorPickerWindow* window = open(swatch);
    ASSERT_NE(window, nullptr);
    // kept follows the pop-up itself; at the end it must be null or marked destroyed.
    SWidgetRef<UIColorPickerWindow> kept(window);
    swatch->destroyAll(false);
    application().cleanDeprecatedWidgets(); // the swatch is freed: a write into it would be caught
    // Destroying the swatch cuts the pop-up's link to it.
    EXPECT_EQ(window->getPicker(), nullptr);
    const float height = window->getHueStrip()->getGeometry().getSize().y;
    // The drag and the typing still work inside the pop-up, as the alpha box shows, but nothing
    // reaches reports.
    drag(window, window->getHueStrip(), SVec2(10.0f, 5.0f), SVec2(10.0f, height / 2.0f));
    type(window, window->getAlphaBox(), u"3");
    EXPECT_EQ(window->getAlphaBox()->getValue(), 3);
    application().closePopupWindow();
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(kept.get() == nullptr || kept->isDestroyed());
}

} // namespace
