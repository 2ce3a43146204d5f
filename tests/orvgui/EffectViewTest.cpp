// The effect view: the numbers one blur strength gives, and what it paints over a checkered backdrop in a
// window without a display (SDL's offscreen driver, OpenGL on llvmpipe): a blurred copy of what lies behind
// it (its pixels vary far less than the backdrop's), only its colour at blur 0, under a transparent parent
// or when transformed, the part inside the window of a view that leaves it, and tiny views.

#include "tests/orvgui/HeadlessWindowTest.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/controls/SEffectView.h"
#include "orvgui/style/SEffectView_Style.h"
#include "orvgui/xml/SWidgetBuilder.h"

#include <cmath>
#include <limits>
#include <string>

using namespace Orv;
using GuiTest::Construct;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

constexpr int kCell = 6;

// Black and white squares of kCell pixels over its whole area, (0, 0) black.
class Checker : public SWidget {
protected:
    void onPaint(SGraphics* graphics) override {
        const SVec2 size = getGeometry().getSize();
        graphics->fillRect(SBrush(SColorF(0.0f, 0.0f, 0.0f, 1.0f)), SVec3(0.0f, 0.0f, 0.0f), size);
        for (int y = 0; y * kCell < size.y; ++y) {
            for (int x = (y % 2 == 0) ? 1 : 0; x * kCell < size.x; x += 2) {
                graphics->fillRect(SBrush(SColorF::White), SVec3(float(x * kCell), float(y * kCell), 0.0f),
                                   SVec2(float(kCell), float(kCell)));
            }
        }
    }
};

Rgba CheckerAt(int x, int y) {
    return ((x / kCell + y / kCell) % 2 == 0) ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
}

struct Stats {
    double mean = 0.0;
    double variance = 0.0;
};

// Mean and variance of the red channel over the pixels [left, right) x [top, bottom).
Stats RedStats(const Picture& picture, int left, int top, int right, int bottom) {
    double sum = 0.0;
    double squares = 0.0;
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const double v = picture.at(unsigned(x), unsigned(y)).r;
            sum += v;
            squares += v * v;
            ++count;
        }
    }
    Stats stats;
    stats.mean = sum / count;
    stats.variance = squares / count - stats.mean * stats.mean;
    return stats;
}

// Pixels of [left, right) x [top, bottom) that differ from the backdrop.
int ChangedPixels(const Picture& picture, int left, int top, int right, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            changed += picture.at(unsigned(x), unsigned(y)) == CheckerAt(x, y) ? 0 : 1;
        }
    }
    return changed;
}

class EffectView : public GuiTest::HeadlessWindowTest {
protected:
    void SetUp() override {
        HeadlessWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        auto* checker = new Checker();
        Construct(checker);
        place(window, checker, SRectF(0, 0, kWidth, kHeight));
        backdrop = checker;
    }

    // An effect view under `parent` at `rect` (left, top, width, height in the parent's frame).
    SEffectView* view(SWidget* parent, SRectF rect, float blur, SColorF colour,
                      SWidget_Style* (*more)(SEffectView_Style&) = nullptr) {
        SEffectView::ConstructArgs args = SEffectView::MakeConstructArgs();
        auto& style = *static_cast<SEffectView_Style*>(args.style.get());
        style.Blur(blur, true).BackgroundColor(colour, true);
        if (more != nullptr) {
            more(style);
        }
        auto* effect = new SEffectView();
        effect->construct(&args);
        return place(parent, effect, rect);
    }

    SWidget* backdrop = nullptr;
};

} // namespace

TEST(EffectViewBlur, StrengthGivesRadiusDownscaleAndSigma) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float blur;
        float opacity;
        float strength;
        int radius;
        float downscale;
        float sigma;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 0, 1.0f, 0.0f},    // the default: nothing to blur, and nothing divides by 0
        {1.0f, 1.0f, 1.0f, 64, 14.5f, 30.0f}, // the strongest
        {3.0f, 1.0f, 1.0f, 64, 14.5f, 30.0f}, // above 1 behaves as 1
        {0.05f, 1.0f, 0.05f, 3, 1.0f, 1.5f},  // below 0.1: no scale-down
        {1.0f, 0.5f, 0.5f, 32, 7.0f, 15.0f},  // half opacity halves the strength
        {1.0f, 0.0f, 0.0f, 0, 1.0f, 0.0f},    // a transparent parent
        {-0.5f, 1.0f, 0.0f, 0, 1.0f, 0.0f},   // negative: none
        {nan, 1.0f, 0.0f, 0, 1.0f, 0.0f},     // not a number: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blur " << c.blur << ", opacity " << c.opacity);
        const SEffectView::BlurParams p = SEffectView::ComputeBlur(c.blur, c.opacity);
        EXPECT_FLOAT_EQ(p.strength, c.strength);
        EXPECT_EQ(p.radius, c.radius);
        EXPECT_FLOAT_EQ(p.downscale, c.downscale);
        EXPECT_FLOAT_EQ(p.sigma, c.sigma);
    }
}

TEST_F(EffectView, BlurSmoothsWhatLiesBehindIt) {
    SEffectView* strong = view(window, SRectF(10, 10, 60, 100), 1.0f, SColorF::Transparent);
    view(window, SRectF(80, 10, 60, 100), 0.1f, SColorF::Transparent);
    // Children are painted over the blurred copy, sharp. The view lays them out as a box does.
    auto* childStyle = new SWidget_Style();
    childStyle->Width(12.0f, true)
        .Height(12.0f, true)
        .HAlign(EHAlign::Left, true)
        .VAlign(EVAlign::Top, true)
        .Margin(SRectF(32.0f, 38.0f, 0.0f, 0.0f), true);
    auto* child = new Checker();
    Construct(child, childStyle);
    strong->addWidget(child);

    const Picture picture = frame("EffectViewTest_Blur");

    const Stats blurred = RedStats(picture, 12, 12, 40, 108); // inside the strong view, left of the child
    const Stats weak = RedStats(picture, 82, 12, 138, 108);   // the weak one
    const Stats plain = RedStats(picture, 150, 10, 200, 110); // the untouched backdrop beside them
    EXPECT_GT(plain.variance, 10000.0);                       // black and white squares: about 127.5^2
    EXPECT_LT(blurred.variance, plain.variance * 0.01);
    EXPECT_LT(weak.variance, plain.variance * 0.5);
    EXPECT_GT(weak.variance, blurred.variance * 4.0); // a weak blur leaves the squares showing
    // A blur moves no light around: the grey stays near the squares' mean.
    EXPECT_NEAR(blurred.mean, plain.mean, 30.0);
    EXPECT_NEAR(weak.mean, plain.mean, 30.0);
    // Sharp around the views, and the child's squares are sharp on top of the strong one.
    EXPECT_EQ(ChangedPixels(picture, 0, 0, 200, 10), 0);
    EXPECT_EQ(ChangedPixels(picture, 0, 110, 200, 120), 0);
    EXPECT_EQ(ChangedPixels(picture, 140, 0, 200, 120), 0);
    EXPECT_EQ(ChangedPixels(picture, 70, 0, 80, 120), 0);
    EXPECT_EQ(picture.at(43, 49), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(picture.at(49, 49), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(picture.at(43, 55), (Rgba{255, 255, 255, 255}));
}

TEST_F(EffectView, WithoutABlurOnlyItsColourIsDrawn) {
    struct Case {
        const char* what;
        float blur;
        SColorF colour;
        SWidget_Style* (*more)(SEffectView_Style&);
        float parentOpacity;
    } cases[] = {
        {"blur 0, transparent: nothing changes", 0.0f, SColorF::Transparent, nullptr, 1.0f},
        {"blur 0, red", 0.0f, SColorF(1, 0, 0, 1), nullptr, 1.0f},
        {"blur 1 under a fully transparent parent", 1.0f, SColorF::Transparent, nullptr, 0.0f},
        {"blur 1, rotated: only the colour", 1.0f, SColorF::Transparent,
         [](SEffectView_Style& s) -> SWidget_Style* { return &s.RenderTransform_Rotation(SRotator(0, 0, 30), true); },
         1.0f},
        {"blur 1, scaled: only the colour", 1.0f, SColorF::Transparent,
         [](SEffectView_Style& s) -> SWidget_Style* { return &s.RenderTransform_Scale(SVec3(0.5f, 0.5f, 1.0f), true); },
         1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* parentStyle = new SWidget_Style();
        parentStyle->Opacity(c.parentOpacity, true);
        auto* parent = new SWidget();
        Construct(parent, parentStyle);
        place(window, parent, SRectF(0, 0, kWidth, kHeight));
        view(parent, SRectF(40, 30, 60, 60), c.blur, c.colour, c.more);

        const Picture picture = frame("EffectViewTest_NoBlur_" + std::to_string(n++));

        if (c.colour.a == 0.0f) {
            EXPECT_EQ(ChangedPixels(picture, 0, 0, 200, 120), 0);
        } else {
            EXPECT_EQ(ChangedPixels(picture, 0, 0, 200, 30), 0);
            for (int y = 30; y < 90; y += 7) {
                for (int x = 40; x < 100; x += 7) {
                    ASSERT_EQ(picture.at(unsigned(x), unsigned(y)), (Rgba{255, 0, 0, 255})) << x << ", " << y;
                }
            }
        }
        parent->destroyAll(false); // the view with it; leaves the window's records while still in the tree
        application().cleanDeprecatedWidgets();
    }
}

TEST_F(EffectView, APartOutsideTheWindowIsLeftOut) {
    view(window, SRectF(150, 60, 100, 100), 1.0f, SColorF::Transparent);

    const Picture picture = frame("EffectViewTest_PartlyOutside");

    const Stats blurred = RedStats(picture, 152, 62, 200, 120);
    const Stats plain = RedStats(picture, 0, 0, 148, 120);
    EXPECT_LT(blurred.variance, plain.variance * 0.05);
    EXPECT_EQ(ChangedPixels(picture, 0, 0, 150, 120), 0);
    EXPECT_EQ(ChangedPixels(picture, 150, 0, 200, 60), 0);
}

TEST_F(EffectView, ATinyViewStillBlurs) {
    view(window, SRectF(50, 50, 3, 3), 1.0f, SColorF::Transparent);
    view(window, SRectF(100, 50, 1, 1), 0.3f, SColorF::Transparent);

    const Picture picture = frame("EffectViewTest_Tiny");

    for (const auto& [x, y] : {std::pair{50, 50}, std::pair{52, 52}, std::pair{100, 50}}) {
        const Rgba pixel = picture.at(unsigned(x), unsigned(y));
        EXPECT_GT(pixel.r, 40) << x << ", " << y;
        EXPECT_LT(pixel.r, 215) << x << ", " << y;
        EXPECT_EQ(pixel.a, 255);
    }
    EXPECT_EQ(ChangedPixels(picture, 0, 0, 200, 50), 0);
    EXPECT_EQ(ChangedPixels(picture, 0, 53, 200, 120), 0);
}

TEST_F(EffectView, ClassesFieldsAndStyleProperties) {
    SClass* record = SClassFactory::GetClass("SEffectView");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getParent()->getName(), "SBox");
    SClass* styleRecord = SClassFactory::GetClass("SEffectView_Style");
    ASSERT_NE(styleRecord, nullptr);
    EXPECT_STREQ(styleRecord->getParent()->getName(), "SBox_Style");
    SField* blur = styleRecord->getField("m_Blur");
    SField* colour = styleRecord->getField("m_BackgroundColor");
    ASSERT_NE(blur, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_LT(blur->getIndex(), colour->getIndex());
    EXPECT_EQ(styleRecord->getField("blur"), blur);
    EXPECT_EQ(styleRecord->getField("bk-color"), colour);

    SEffectView_Style defaults;
    EXPECT_EQ(defaults.getBlur(), 0.0f);
    EXPECT_EQ(defaults.getBackgroundColor(), SColorF::Transparent);

    SWidget* built = SWidgetBuilder::Parse(U8String("<SEffectView blur=\"0.75\" bk-color=\"red\"/>"), nullptr);
    auto* effect = dynamic_cast<SEffectView*>(built);
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getStyle()->getBlur(), 0.75f);
    EXPECT_EQ(effect->getStyle()->getBackgroundColor(), SColorF(1, 0, 0, 1));
    // The plain setter asks for a repaint of the view's window.
    place(window, effect, SRectF(0, 0, 10, 10));
    context().clearDirty();
    effect->getStyle()->setBlur(0.25f);
    EXPECT_TRUE((context().getDirty() & EInvalidFlag::Paint) != EInvalidFlag::None);
    built->destroyAll(false);
    application().cleanDeprecatedWidgets();
}
