// Pictures of borders, drawn on the GPU (OpenGL on Mesa's llvmpipe, no display) into a render target and
// checked at named pixels: background colours, rounded fills, background images by size, alignment and
// repeat mode, nine-slice images and tints. Every picture is written to the test-output folder.

#include "tests/orvgui/ControlsTestSupport.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/TestFiles.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/image/SImage.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvcore/image/SBitmap.h"
#include "orvgui/controls/SBorder.h"
#include "orvgui/style/SBorder_Style.h"

#include <memory>
#include <string>
#include <vector>

using namespace Orv;
using TestSupport::Near;
using TestSupport::Picture;
using TestSupport::Rgba;

namespace {

// Clear is what the target holds after paint() clears it to transparent black. The three pixels
// are full-intensity opaque primaries in 8-bit RGBA, which are compared against read-back pixels.
const Rgba Clear{0, 0, 0, 0};
const Rgba RedPixel{255, 0, 0, 255};
const Rgba GreenPixel{0, 255, 0, 255};
const Rgba BluePixel{0, 0, 255, 255};
// These float colours are for styles. Green reads back as GreenPixel.
const SColorF Green(0, 1, 0, 1);
const SColorF Transparent(0, 0, 0, 0);

// Lets a test call the border's onPaint directly with the fixture's graphics.
class PaintableBorder : public SBorder {
public:
    void paint(SGraphics* graphics) { onPaint(graphics); }
};

// RGBA bytes of an image whose pixel at (x, y) is colour(x, y).
template <typename Colour> std::unique_ptr<SImage> MakeImage(unsigned width, unsigned height, Colour colour) {
    // The bytes are row-major from y = 0, four per pixel in r, g, b, a order, so a width x height
    // image gives width * height * 4 bytes.
    std::vector<unsigned char> bytes;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const Rgba p = colour(x, y);
            bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        }
    }
    return std::make_unique<SImage>(bytes.data(), width, height);
}

// Each test gets a headless GL context, a 64 x 64 render target and a graphics bound to that
// target. The steps in SetUp depend on each other: the target needs a working context, and the
// graphics needs the target.
class BorderPaint : public ControlsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // A failed ASSERT here ends SetUp early and may leave the pointers null, which is why
        // TearDown checks them before destroying.
        ASSERT_TRUE(m_gl.ok()) << m_gl.log();
        m_target = SRenderer::CreateRenderTarget(64, 64);
        ASSERT_NE(m_target, nullptr);
        m_graphics = SRenderer::CreateGraphics(m_target);
        ASSERT_NE(m_graphics, nullptr);
    }
    void TearDown() override {
        // The images are dropped first, then the graphics and then the target, all while the m_gl
        // member still exists and before the base fixture tears down.
        m_images.clear();
        if (m_graphics != nullptr) {
            m_graphics->destroy();
        }
        if (m_target != nullptr) {
            m_target->destroy();
        }
        Fixture::TearDown();
    }

    // Starts from SBorder's default construction args, lets the caller edit the style through the
    // cast (which assumes args.style holds an SBorder_Style), and creates the border through the
    // fixture's make.
    template <typename Setup> PaintableBorder* border(Setup setup) {
        SBorder::ConstructArgs args = SBorder::MakeConstructArgs();
        setup(*static_cast<SBorder_Style*>(args.style.get()));
        return make<PaintableBorder>(args);
    }
    // The fixture owns the images for the whole test, so the raw pointers handed to styles stay
    // valid until TearDown.
    SImage* keep(std::unique_ptr<SImage> image) {
        m_images.push_back(std::move(image));
        return m_images.back().get();
    }

    // Lays the border out at `size`, paints it at `at` in the target and reads the target back.
    Picture paint(PaintableBorder* b, SVec2 size, SVec2 at, const std::string& name) {
        layout(b, size);
        m_graphics->begin();
        // Clearing to transparent on every call means any pixel the border does not touch reads
        // back as Clear.
        m_graphics->clear(SColorF(0, 0, 0, 0));
        // Moves the border's origin to `at` in the target.
        m_graphics->setPositionOffset(SVec3(at.x, at.y, 0));
        b->paint(m_graphics);
        m_graphics->end();
        m_graphics->present();
        // Detaching after painting lets a loop build a fresh border for each case.
        b->removeFromParent();
        Picture picture = TestSupport::ReadBack(m_target);
        // Each picture is saved under its own name so that a failure can be inspected.
        picture.writePng("BorderPaint_" + name);
        return picture;
    }

    // Declared first, so the context is created before SetUp checks it and destroyed after
    // TearDown.
    TestSupport::HeadlessGL m_gl;
    SRenderTarget* m_target = nullptr;
    SGraphics* m_graphics = nullptr;
    std::vector<std::unique_ptr<SImage>> m_images;
};

// One pixel of the target and the colour it is expected to hold.
struct Probe {
    unsigned x, y;
    Rgba expected;
};

// Each probe uses EXPECT rather than ASSERT, so one wrong pixel does not hide the others. The
// message prints the actual and expected colours.
void ExpectPixels(const Picture& picture, const std::vector<Probe>& probes, int tolerance = 2) {
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(picture.at(p.x, p.y), p.expected, tolerance))
            << "at (" << p.x << ", " << p.y << "): " << picture.at(p.x, p.y) << ", expected " << p.expected;
    }
}

TEST_F(BorderPaint, ADefaultBorderIsAOnePixelBlackOutline) {
    PaintableBorder* b = border([](SBorder_Style&) {});
    // At (10, 10), 40 x 30: the outline's pixels are columns 10 and 49 and rows 10 and 39.
    const Picture picture = paint(b, SVec2(40, 30), SVec2(10, 10), "DefaultOutline");
    const Rgba black{0, 0, 0, 255};
    // The probes one pixel inside each side show that the outline is one pixel thick and that no
    // background is drawn. Those one pixel outside show that nothing spills past it.
    ExpectPixels(picture, {{10, 25, black},
                           {49, 25, black},
                           {30, 10, black},
                           {30, 39, black},
                           {10, 10, black},
                           {49, 39, black},
                           {11, 25, Clear},
                           {48, 25, Clear},
                           {30, 11, Clear},
                           {30, 38, Clear},
                           {30, 25, Clear},
                           {9, 25, Clear},
                           {50, 25, Clear},
                           {30, 9, Clear},
                           {30, 40, Clear}});
}

TEST_F(BorderPaint, ARoundedBorderHasItsOwnWidthPerSide) {
    PaintableBorder* b = border([](SBorder_Style& style) {
        style.Border(SRectF(2, 4, 6, 8), true)
            .BorderRadius(SRectCornerF(12), true)
            .BorderColor(SColorF(0, 0, 1, 1), true)
            .BackgroundColor(Green, true);
    });
    // At (8, 8), 48 x 48: left side x 8-9, top y 8-11, right x 50-55, bottom y 48-55, measured at the
    // middle of each side; green inside; the corners round off.
    const Picture picture = paint(b, SVec2(48, 48), SVec2(8, 8), "RoundedSides");
    // The widths read as left, top, right, bottom: 2, 4, 6 and 8. The four extreme corner pixels
    // are clear because the radius of 12 cuts them off. Columns 7 and 56 are just outside the
    // widget.
    ExpectPixels(picture, {{8, 32, BluePixel},
                           {9, 32, BluePixel},
                           {10, 32, GreenPixel},
                           {32, 8, BluePixel},
                           {32, 11, BluePixel},
                           {32, 12, GreenPixel},
                           {50, 32, BluePixel},
                           {55, 32, BluePixel},
                           {49, 32, GreenPixel},
                           {32, 48, BluePixel},
                           {32, 55, BluePixel},
                           {32, 47, GreenPixel},
                           {32, 32, GreenPixel},
                           {8, 8, Clear},
                           {55, 8, Clear},
                           {8, 55, Clear},
                           {55, 55, Clear},
                           {7, 32, Clear},
                           {56, 32, Clear}});
}

TEST_F(BorderPaint, WidthsBeyondTheWidgetFillItWithTheBorderColour) {
    // Left plus right is 24, which is more than the width of 20, so the whole widget becomes blue.
    // The top and bottom widths of 1 do not matter here.
    PaintableBorder* b = border(
        [](SBorder_Style& style) { style.Border(SRectF(12, 1, 12, 1), true).BorderColor(SColorF(0, 0, 1, 1), true); });
    const Picture picture = paint(b, SVec2(20, 20), SVec2(4, 4), "WidthsBeyondTheWidget");
    // The widget spans pixels 4 to 23 on each axis, so 2 and 25 fall outside it.
    ExpectPixels(picture,
                 {{5, 5, BluePixel}, {14, 14, BluePixel}, {22, 22, BluePixel}, {2, 14, Clear}, {25, 14, Clear}});
}

TEST_F(BorderPaint, BackgroundColourFillsTheInnerArea) {
    PaintableBorder* b = border([](SBorder_Style& style) {
        // The border colour is transparent, so only the fill should appear.
        style.Border(SRectF(2, 4, 6, 8), true).BorderColor(Transparent, true).BackgroundColor(Green, true);
    });
    // At (10, 10), 40 x 40: the fill covers (12, 14) to (44, 42).
    const Picture picture = paint(b, SVec2(40, 40), SVec2(10, 10), "BackgroundColour");
    // The fill runs from 10+2 = 12 to 50-6 = 44 across and from 10+4 = 14 to 50-8 = 42 down. (46,
    // 28) lies inside the right border band, and staying clear there shows that a transparent
    // border draws nothing.
    ExpectPixels(picture, {{13, 15, GreenPixel},
                           {43, 41, GreenPixel},
                           {28, 28, GreenPixel},
                           {11, 28, Clear},
                           {28, 12, Clear},
                           {46, 28, Clear},
                           {28, 44, Clear},
                           {5, 5, Clear}});
}

TEST_F(BorderPaint, RoundedBackgroundLeavesTheCornersOut) {
    PaintableBorder* b = border([](SBorder_Style& style) {
        style.Border(SRectF(0), true)
            .BorderRadius(SRectCornerF(16, 0, 0, 16), true)
            .BorderColor(Transparent, true)
            .BackgroundColor(Green, true);
    });
    // As the probe comments show, the first and fourth radii cut the top-left and bottom-right
    // corners. (12, 30), near the left edge at mid-height, is still green, so the rounding affects
    // only the corners.
    const Picture picture = paint(b, SVec2(48, 48), SVec2(8, 8), "RoundedBackground");
    ExpectPixels(picture, {{9, 9, Clear},       // top-left corner cut
                           {54, 9, GreenPixel}, // top-right square
                           {9, 54, GreenPixel}, // bottom-left square
                           {54, 54, Clear},     // bottom-right cut
                           {32, 32, GreenPixel},
                           {12, 30, GreenPixel}});
}

TEST_F(BorderPaint, BackgroundImagesBySizeAlignmentAndRepeat) {
    // 20 x 10: left half red, right half blue.
    SImage* image = keep(MakeImage(20, 10, [](unsigned x, unsigned) { return x < 10 ? RedPixel : BluePixel; }));
    // Without a texture the image could not be drawn, so the cases below would be meaningless.
    ASSERT_NE(image->getTexture(), nullptr);
    // One background setting and the pixels it should produce.
    struct Case {
        const char* name;
        SBackgroundSize size;
        EHAlign h;
        EVAlign v;
        EBackgroundRepeat repeat;
        std::vector<Probe> probes; // in a 40 x 40 border without border widths, drawn at (0, 0)
    };
    const Case cases[] = {
        // 40 x 20 from y = 10; the clamp colour (the background, green) above and below.
        {"ContainCentredNoRepeat",
         SBackgroundSize(SBackgroundSize::Contain),
         EHAlign::Left,
         EVAlign::Center,
         EBackgroundRepeat::NoRepeat,
         {{5, 5, GreenPixel}, {5, 20, RedPixel}, {35, 20, BluePixel}, {5, 35, GreenPixel}, {35, 35, GreenPixel}}},
        // The same, tiled: the rows above and below repeat the image.
        {"ContainCentredRepeat",
         SBackgroundSize(SBackgroundSize::Contain),
         EHAlign::Left,
         EVAlign::Center,
         EBackgroundRepeat::Repeat,
         {{5, 5, RedPixel}, {35, 5, BluePixel}, {5, 20, RedPixel}, {35, 35, BluePixel}}},
        // 80 x 40 centred: x from -20, so red up to 20 and blue after.
        {"CoverCentred",
         SBackgroundSize(SBackgroundSize::Cover),
         EHAlign::Center,
         EVAlign::Top,
         EBackgroundRepeat::NoRepeat,
         {{5, 5, RedPixel}, {15, 35, RedPixel}, {25, 5, BluePixel}, {35, 35, BluePixel}}},
        // Its own size at the right: x from 20 to 40, y from 0 to 10; green around it.
        {"AutoRightNoRepeat",
         SBackgroundSize(),
         EHAlign::Right,
         EVAlign::Top,
         EBackgroundRepeat::NoRepeat,
         {{25, 5, RedPixel}, {35, 5, BluePixel}, {10, 5, GreenPixel}, {30, 20, GreenPixel}}},
        // Tiled along x only.
        {"AutoRepeatX",
         SBackgroundSize(),
         EHAlign::Left,
         EVAlign::Top,
         EBackgroundRepeat::RepeatX,
         {{5, 5, RedPixel}, {15, 5, BluePixel}, {25, 5, RedPixel}, {35, 5, BluePixel}, {5, 25, GreenPixel}}},
        // Mirrored along x: the second copy is blue first.
        {"AutoMirrorX",
         SBackgroundSize(),
         EHAlign::Left,
         EVAlign::Top,
         EBackgroundRepeat::MirrorX,
         {{5, 5, RedPixel}, {15, 5, BluePixel}, {25, 5, BluePixel}, {35, 5, RedPixel}, {5, 25, GreenPixel}}},
    };
    // SCOPED_TRACE names the failing case. Each pass builds a new border that shares the same
    // image and writes a PNG named after the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintableBorder* b = border([&](SBorder_Style& style) {
            style.Border(SRectF(0), true)
                .BackgroundColor(Green, true)
                .BackgroundImage(image, true)
                .BackgroundSize(c.size, true)
                .BackgroundHAlign(c.h, true)
                .BackgroundVAlign(c.v, true)
                .BackgroundRepeat(c.repeat, true);
        });
        ExpectPixels(paint(b, SVec2(40, 40), SVec2(0, 0), c.name), c.probes);
    }
}

TEST_F(BorderPaint, ImageTintAndNineSlice) {
    // A white image drawn with BackgroundImageTint on comes out as the background green. (30, 30)
    // lies outside the 20 x 20 widget and must stay clear.
    SImage* white = keep(MakeImage(4, 4, [](unsigned, unsigned) { return Rgba{255, 255, 255, 255}; }));
    PaintableBorder* tinted = border([&](SBorder_Style& style) {
        style.Border(SRectF(0), true)
            .BackgroundColor(Green, true)
            .BackgroundImage(white, true)
            .BackgroundSize(SBackgroundSize(SBackgroundSize::Fill), true)
            .BackgroundImageTint(true, true);
    });
    ExpectPixels(paint(tinted, SVec2(20, 20), SVec2(0, 0), "Tinted"), {{10, 10, GreenPixel}, {30, 30, Clear}});

    // 9 x 9: a red frame 3 texels wide around blue; stretched as a nine-slice image with 3-unit slices
    // over the whole widget, border widths included.
    SImage* frame = keep(MakeImage(
        9, 9, [](unsigned x, unsigned y) { return x < 3 || x >= 6 || y < 3 || y >= 6 ? RedPixel : BluePixel; }));
    // The transparent border colour keeps any outline off the picture. Box repeat maps to
    // clamp-to-edge addressing, as RepeatModesChooseTheAddressModes in BorderTest checks.
    PaintableBorder* sliced = border([&](SBorder_Style& style) {
        style.Border(SRectF(3), true)
            .BorderColor(Transparent, true)
            .BackgroundImage(frame, true)
            .BackgroundSize(SBackgroundSize(SBackgroundSize::Fill), true)
            .BackgroundRepeat(EBackgroundRepeat::Box, true);
    });
    // The widget spans x 10-49 and y 10-39. The probes at x 11 and 48 and at y 11 and 38 lie in
    // the 3-pixel bands, (30, 25) and (20, 20) lie inside them, and (5, 5) and (52, 25) lie
    // outside the widget.
    ExpectPixels(paint(sliced, SVec2(40, 30), SVec2(10, 10), "NineSlice"), {{11, 11, RedPixel},
                                                                            {48, 11, RedPixel},
                                                                            {11, 38, RedPixel},
                                                                            {48, 38, RedPixel},
                                                                            {30, 11, RedPixel},
                                                                            {11, 25, RedPixel},
                                                                            {30, 25, BluePixel},
                                                                            {20, 20, BluePixel},
                                                                            {5, 5, Clear},
                                                                            {52, 25, Clear}});
}

// A sheet names the image by file: the GUI application's resource manager loads it, and the border draws it.
TEST_F(BorderPaint, AStyleSheetImageIsLoadedAndDrawn) {
    TestSupport::TempDir folder;
    const std::string path = folder.file("img.png");
    std::vector<unsigned char> red;
    // An 8 x 8 opaque red bitmap, four bytes per pixel.
    for (int i = 0; i < 8 * 8; ++i) {
        red.insert(red.end(), {255, 0, 0, 255});
    }
    ASSERT_TRUE(SBitmap(red.data(), 8, 8).writeToFile(U8String(path.c_str())));

    PaintableBorder* b =
        border([](SBorder_Style& style) { style.Border(SRectF(0), true).BackgroundColor(Green, true); });
    b->setStyleSheet(U8String(("SBorder { background-image: \"" + path + "\"; background-size: fill; }").c_str()));
    const auto* style = dynamic_cast<const SBorder_Style*>(b->getStyleRaw());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->getBackgroundImage(), nullptr) << "the sheet's image was not loaded";
    // Expects the very same pointer as a fresh load of the path from the application's resource
    // manager. That holds only if the sheet's image came through this manager and the manager
    // hands out one image per path.
    EXPECT_EQ(style->getBackgroundImage(), application().getResourceManager()->loadImage(U8String(path.c_str())));
    // With fill size the image covers all 20 x 20 pixels, corners included, and (30, 30) lies
    // outside the widget.
    ExpectPixels(paint(b, SVec2(20, 20), SVec2(0, 0), "StyleSheetImage"),
                 {{2, 2, RedPixel}, {10, 10, RedPixel}, {17, 17, RedPixel}, {30, 30, Clear}});
}

} // namespace
