// The SVG icon: its size from the image or from the style, centred by default, and what it paints: the
// image over the whole widget in one colour, resolved through the colour chart when it is drawn, nothing
// without an image; and the icons as painted into a window without a display.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/orvgui/HeadlessWindowTest.h"
#include "tests/orvgui/RecordingGraphics.h"

#include "orvapp/svg/SSvgImage.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBox.h"

#include <cstring>
#include <string>
#include <vector>

using namespace Orv;
using ControlsTest::Drawn;
using ControlsTest::Placed;
using ControlsTest::RecordingGraphics;

namespace {

// White, as the toolkit's icons are drawn: the icon's colour multiplies the image.
const char* const kArrow = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='12' viewBox='0 0 16 12'>"
                           "<path d='M0 0 L16 0 L8 12 Z' fill='#fff'/></svg>";

class PaintableIcon : public SSvgIcon {
public:
    void paint(SGraphics* graphics) { onPaint(graphics); }
};

class SvgIcon : public ControlsTest::Fixture {
protected:
    SvgIcon() : m_arrow(kArrow, static_cast<unsigned>(std::strlen(kArrow))) {}

    template <typename Setup> PaintableIcon* icon(Setup setup) {
        SSvgIcon::ConstructArgs args = SSvgIcon::MakeConstructArgs();
        setup(*static_cast<SSvgIcon_Style*>(args.style.get()));
        return make<PaintableIcon>(args);
    }
    std::vector<Drawn> paint(PaintableIcon* icon) {
        RecordingGraphics graphics;
        icon->paint(&graphics);
        return graphics.drawn;
    }

    SSvgImage m_arrow;
};

TEST_F(SvgIcon, MeasuresItsImageOrTheStylesSize) {
    ASSERT_EQ(m_arrow.getWidth(), 16.0f);
    ASSERT_EQ(m_arrow.getHeight(), 12.0f);
    struct Case {
        const char* what;
        bool image;
        float width;  // 0: automatic
        float height; // 0: automatic
        SVec2 desired;
    };
    const Case cases[] = {
        {"no image", false, 0, 0, SVec2(0, 0)},
        {"the image's natural size", true, 0, 0, SVec2(16, 12)},
        {"only the width set: the natural height stays", true, 40, 0, SVec2(40, 12)},
        {"both set", true, 40, 30, SVec2(40, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintableIcon* i = icon([&](SSvgIcon_Style& style) {
            style.Svg(c.image ? &m_arrow : nullptr, true);
            if (c.width > 0) {
                style.Width(c.width, true);
            }
            if (c.height > 0) {
                style.Height(c.height, true);
            }
        });
        layout(i, SVec2(100, 100));
        EXPECT_EQ(i->getDesiredSize(), c.desired);
        i->removeFromParent();
    }
}

TEST_F(SvgIcon, IsCentredInItsParentAndDrawnOverItsWholeSize) {
    SBox::ConstructArgs boxArgs = SBox::MakeConstructArgs();
    SBox* box = make<SBox>(boxArgs);
    PaintableIcon* centred = icon([&](SSvgIcon_Style& style) { style.Svg(&m_arrow, true); });
    PaintableIcon* stretched = icon([&](SSvgIcon_Style& style) { style.Svg(&m_arrow, true).Width(40, true); });
    box->addWidget(centred);
    box->addWidget(stretched);
    layout(box, SVec2(100, 50));
    EXPECT_EQ(placed(centred), (Placed{42, 19, 16, 12}));
    EXPECT_EQ(placed(stretched), (Placed{30, 19, 40, 12}));

    const std::vector<Drawn> drawn = paint(stretched);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].op, "drawSvgIcon");
    EXPECT_EQ(drawn[0].rect, SRectF(0, 0, 40, 12));
    EXPECT_EQ(drawn[0].color, SColorChart::DeRef(GuiTest::Chart().m_Icon));
}

TEST_F(SvgIcon, ColoursComeFromTheStyleAndFollowTheChart) {
    // The default colour is the chart's icon entry, looked up when drawn.
    PaintableIcon* plain = icon([&](SSvgIcon_Style& style) { style.Svg(&m_arrow, true); });
    PaintableIcon* red = icon([&](SSvgIcon_Style& style) { style.Svg(&m_arrow, true).Color(SColorF::Red, true); });
    PaintableIcon* empty = icon([](SSvgIcon_Style&) {});
    layout(plain, SVec2(16, 12));

    const SColorF before = SColorChart::DeRef(GuiTest::Chart().m_Icon);
    EXPECT_EQ(before, SColorF(0.3f, 0.3f, 0.3f, 1.0f));
    ASSERT_EQ(paint(plain).size(), 1u);
    EXPECT_EQ(paint(plain)[0].color, before);

    const SColorF green(0, 0.5f, 0, 1);
    GuiTest::Chart().setColor(GuiTest::Chart().m_Icon, green);
    EXPECT_EQ(paint(plain)[0].color, green);
    GuiTest::Chart().setColor(GuiTest::Chart().m_Icon, before);

    // One image, two colours.
    EXPECT_EQ(paint(red)[0].color, SColorF::Red);
    EXPECT_EQ(paint(plain)[0].color, before);
    EXPECT_TRUE(paint(empty).empty());
}

TEST_F(SvgIcon, IsRegisteredUnderTheBox) {
    SClass* record = SClassFactory::GetClass("SSvgIcon");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getParent()->getName(), "SBox");
    // The style centres icons without marking the alignment, so style sheets may still set it.
    SSvgIcon_Style style;
    EXPECT_EQ(style.getHAlign(), EHAlign::Center);
    EXPECT_EQ(style.getVAlign(), EVAlign::Center);
    EXPECT_FALSE(style.isPropertyModified("m_HAlign", false).modified);
}

class SvgIconPaint : public GuiTest::HeadlessWindowTest {
protected:
    SvgIconPaint() : m_arrow(kArrow, static_cast<unsigned>(std::strlen(kArrow))) {}

    SSvgIcon* icon(SRectF rect, SSvgImage* image, const SColorF& colour) {
        SSvgIcon::ConstructArgs args = SSvgIcon::MakeConstructArgs();
        static_cast<SSvgIcon_Style*>(args.style.get())->Svg(image, true).Color(colour, true);
        auto* made = new SSvgIcon();
        made->construct(&args);
        return place(window, made, rect);
    }

    SSvgImage m_arrow;
};

TEST_F(SvgIconPaint, OneImageInTwoColoursAtTwoSizes) {
    using TestSupport::Rgba;
    // The natural 16 x 12 in red, the same image stretched to 64 x 48 in blue, and an icon without one.
    icon(SRectF(10, 10, 16, 12), &m_arrow, SColorF(1, 0, 0, 1));
    icon(SRectF(60, 10, 64, 48), &m_arrow, SColorF(0, 0, 1, 1));
    icon(SRectF(140, 10, 40, 40), nullptr, SColorF(0, 1, 0, 1));
    context().markDirty(EInvalidFlag::Tree | EInvalidFlag::Paint);
    SGuiContextProbe::updateWindow(context());
    const TestSupport::Picture picture = readBack("SvgIconTest_Icons");

    // The triangle points down: full width along the top, its tip at the bottom centre.
    const Rgba clear{0, 0, 0, 0};
    EXPECT_EQ(picture.at(18, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(18, 19), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(11, 20), clear);
    EXPECT_EQ(picture.at(25, 20), clear);
    EXPECT_EQ(picture.at(92, 14), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.at(92, 50), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.at(63, 54), clear);
    EXPECT_EQ(picture.at(120, 54), clear);
    EXPECT_EQ(picture.at(62, 8), clear); // above the icon
    // Nothing of the icon without an image.
    EXPECT_EQ(picture.at(160, 30), clear);
}

} // namespace
