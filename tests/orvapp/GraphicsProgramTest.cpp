// The OpenGL back end draws with the cheapest shader program a draw allows and sends uniforms and bindings only
// when they change. These tests hold it to the pixels of the complete program and count what a frame sends.

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/renderer/STexture.h"
#include "orvapp/renderer/SVertexData.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Orv;
using GraphicsTest::Owned;
using TestSupport::Picture;
using TestSupport::Rgba;

constexpr unsigned kProgramTestWidth = 96;
constexpr unsigned kProgramTestHeight = 64;
const SColorF kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);
const SRectF kWhole(-1.0f, -1.0f, -1.0f, -1.0f);

class GraphicsProgramTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    GraphicsProgramTest() : OffscreenGraphicsTest(kProgramTestWidth, kProgramTestHeight) {}

    void SetUp() override {
        OffscreenGraphicsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Not the device's own white texture: as a mask it changes nothing, but the draws need the complete
        // program for it.
        m_white_mask = makeTexture(4, 4, std::vector<uint32_t>(16, 0xffffffffu));
        // Colours and alphas that do not divide evenly, so that rounding differences show.
        std::vector<uint32_t> pixels;
        for (uint32_t i = 0; i < 64; ++i) {
            const uint32_t r = (i * 37) & 0xff, g = (i * 91 + 13) & 0xff, b = (i * 53 + 7) & 0xff;
            const uint32_t a = 40 + (i * 29) % 216;
            pixels.push_back(r | (g << 8) | (b << 16) | (a << 24));
        }
        m_texture = makeTexture(8, 8, pixels);
        // A render target as a texture holds premultiplied colour, drawn into it by the graphics layer.
        m_picture.reset(SRenderer::CreateRenderTarget(24, 16));
        ASSERT_NE(m_picture, nullptr);
        Owned<SGraphics> inner(SRenderer::CreateGraphics(m_picture.get()));
        ASSERT_NE(inner, nullptr);
        inner->begin();
        inner->clear(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
        inner->fillEllipse(SBrush(SColorF(0.9f, 0.3f, 0.1f, 0.6f)), SRectF(1.3f, 0.7f, 20.6f, 14.2f), 0);
        inner->drawLine(SPen(SColorF(0.1f, 0.2f, 0.8f, 0.7f), 2.5f), SVec3(0.0f, 15.0f, 0.0f),
                        SVec3(23.0f, 1.0f, 0.0f));
        inner->end();
        inner->present();
    }
    void TearDown() override {
        m_graphics.reset();
        m_picture.reset();
        m_textures.clear();
        OffscreenGraphicsTest::TearDown();
    }

    STexture* makeTexture(unsigned width, unsigned height, std::vector<uint32_t> pixels) {
        m_textures.emplace_back(SRenderer::CreateTexture(width, height, pixels.data(), STextureDesc()));
        return m_textures.back().get();
    }

    // One frame over a grey background: `draw`, under the white mask when `masked`.
    Picture frame(const std::function<void(SGpuGraphics&)>& draw, bool masked) {
        return frameUnder(draw, masked ? m_white_mask : nullptr);
    }
    // The same under `mask` (none for null).
    Picture frameUnder(const std::function<void(SGpuGraphics&)>& draw, STexture* mask) {
        m_graphics->begin();
        m_graphics->clear(SColorF(0.5f, 0.5f, 0.5f, 1.0f));
        m_graphics->setMaskTexture(mask);
        draw(*m_graphics);
        m_graphics->setMaskTexture(nullptr);
        m_graphics->end();
        m_graphics->present();
        return TestSupport::ReadBack(m_target.get());
    }

    Owned<SRenderTarget> m_picture;
    std::vector<Owned<STexture>> m_textures;
    STexture* m_white_mask = nullptr;
    STexture* m_texture = nullptr;
};

// Count of pixels that differ between two pictures of the same size.
size_t DifferingPixels(const Picture& one, const Picture& other) {
    size_t count = 0;
    for (unsigned y = 0; y < one.height; ++y) {
        for (unsigned x = 0; x < one.width; ++x) {
            count += one.at(x, y) == other.at(x, y) ? 0 : 1;
        }
    }
    return count;
}

TEST_F(GraphicsProgramTest, CheapProgramsDrawTheCompleteProgramsPixels) {
    STextureRenderParams nearest;
    nearest.m_sampler.m_filter = STextureRenderParams::Sampler::Nearest;
    STextureRenderParams clampColour;
    clampColour.m_sampler.m_x_address_mode = STextureRenderParams::Sampler::ClampColor;
    clampColour.m_sampler.m_clamp_color = SColorF(0.2f, 0.9f, 0.4f, 0.8f);
    clampColour.m_uv_offset = SVec2(0.3f, 0.0f);
    STexture* const texture = m_texture;
    SRenderTarget* const picture = m_picture.get();
    struct Case {
        const char* name;
        std::function<void(SGpuGraphics&)> draw;
    };
    const std::vector<Case> cases = {
        {"Shapes",
         [](SGpuGraphics& g) {
             g.fillRoundRect(SBrush(SColorF(0.8f, 0.2f, 0.3f, 0.7f)), SRectF(3.3f, 4.6f, 60.2f, 40.9f),
                             SRectCornerF(7.0f));
             g.fillEllipse(SBrush(SColorF(0.1f, 0.6f, 0.9f, 0.45f)), SRectF(30.5f, 10.2f, 90.1f, 60.7f), 0);
             g.drawLine(SPen(SColorF(0.0f, 0.0f, 0.0f, 0.9f), 0.7f), SVec3(2.0f, 60.0f, 0.0f),
                        SVec3(94.0f, 3.5f, 0.0f));
         }},
        {"TintedTexture",
         [texture](SGpuGraphics& g) {
             g.drawTexture(texture, SRectF(5.5f, 3.25f, 70.0f, 58.0f), SColorF(0.9f, 0.7f, 1.0f, 0.8f), kWhole,
                           STextureRenderParams());
         }},
        {"NearestTexture",
         [texture, nearest](SGpuGraphics& g) {
             g.drawTexture(texture, SRectF(10.0f, 6.0f, 86.0f, 50.0f), kOpaqueWhite, kWhole, nearest);
         }},
        {"RenderTarget",
         [picture](SGpuGraphics& g) {
             g.fillRect(SBrush(SColorF(0.3f, 0.3f, 0.1f, 1.0f)), SRectF(0.0f, 0.0f, 40.0f, 64.0f));
             g.drawTexture(picture, SRectF(4.0f, 4.0f, 92.0f, 60.0f), kOpaqueWhite, kWhole, STextureRenderParams());
         }},
        {"ClampColour",
         [texture, clampColour](SGpuGraphics& g) {
             g.drawTexture(texture, SRectF(8.0f, 8.0f, 88.0f, 56.0f), kOpaqueWhite, kWhole, clampColour);
             g.fillRect(SBrush(SColorF(0.0f, 0.4f, 0.0f, 0.5f)), SRectF(20.0f, 20.0f, 50.0f, 44.0f));
         }},
        {"Dashes",
         [texture](SGpuGraphics& g) {
             const SPen wide(SColorF(0.9f, 0.8f, 0.1f, 0.85f), 3.3f);
             const SPen thin(SColorF(0.2f, 0.1f, 0.7f, 0.6f), 0.8f);
             g.drawDashedLine(wide, SVec3(3.0f, 5.5f, 0.0f), SVec3(92.0f, 58.0f, 0.0f), 7.0f, 3.5f, 1.25f);
             g.fillEllipse(SBrush(SColorF(0.1f, 0.6f, 0.9f, 0.45f)), SRectF(30.5f, 10.2f, 90.1f, 60.7f), 0);
             g.drawDashedLine(thin, SVec3(90.0f, 4.0f, 0.0f), SVec3(5.0f, 40.0f, 0.0f), 2.5f, 1.5f, 0.0f);
             // Textured after dashed: the texture is read again.
             g.drawTexture(texture, SRectF(60.0f, 40.0f, 90.0f, 62.0f), kOpaqueWhite, kWhole, STextureRenderParams());
             g.drawDashedLine(wide, SVec3(10.0f, 62.0f, 0.0f), SVec3(10.0f, 2.0f, 0.0f), 5.0f, 5.0f, 0.0f);
         }},
        {"OverlayColour",
         [texture, picture](SGpuGraphics& g) {
             // A widget's opacity and tint reach its draws as the effect's overlay colour alone.
             SEffect faded;
             faded.m_overlay_color = SColorF(0.9f, 0.6f, 1.0f, 0.45f);
             g.setEffect(faded);
             g.fillRoundRect(SBrush(SColorF(0.8f, 0.2f, 0.3f, 0.7f)), SRectF(3.3f, 4.6f, 60.2f, 40.9f),
                             SRectCornerF(7.0f));
             g.drawTexture(texture, SRectF(5.5f, 3.25f, 70.0f, 58.0f), SColorF(0.9f, 0.7f, 1.0f, 0.8f), kWhole,
                           STextureRenderParams());
             g.drawTexture(picture, SRectF(40.0f, 4.0f, 92.0f, 60.0f), kOpaqueWhite, kWhole, STextureRenderParams());
             g.drawDashedLine(SPen(SColorF(0.9f, 0.8f, 0.1f, 0.85f), 3.3f), SVec3(3.0f, 5.5f, 0.0f),
                              SVec3(92.0f, 58.0f, 0.0f), 7.0f, 3.5f, 1.25f);
             g.setEffect(SEffect());
             g.fillRect(SBrush(SColorF(0.0f, 0.4f, 0.0f, 0.5f)), SRectF(20.0f, 20.0f, 50.0f, 44.0f));
         }},
        {"Mixed",
         [texture, picture](SGpuGraphics& g) {
             for (int i = 0; i < 4; ++i) {
                 const float x = 2.0f + 22.0f * static_cast<float>(i);
                 g.fillRect(SBrush(SColorF(0.2f * static_cast<float>(i), 0.5f, 0.7f, 0.9f)),
                            SRectF(x, 2.0f, x + 18.0f, 30.0f));
                 g.drawTexture(i % 2 == 0 ? static_cast<STexture*>(picture) : texture,
                               SRectF(x + 3.0f, 20.0f, x + 21.0f, 60.0f), kOpaqueWhite, kWhole, STextureRenderParams());
             }
         }},
    };
    for (const Case& c : cases) {
        const Picture cheap = frame(c.draw, false);
        const Picture complete = frame(c.draw, true);
        cheap.writePng(std::string("GraphicsProgramTest_") + c.name);
        EXPECT_EQ(DifferingPixels(cheap, complete), 0u) << c.name;
        // Something was drawn over the background.
        EXPECT_NE(cheap.at(40, 30), cheap.at(0, kProgramTestHeight - 1)) << c.name;
    }
}

// A mask of the target's own size (a clipped widget's) is read texel for texel by the masked programs; the same
// mask at twice the size goes through the complete program's filtered lookup, whose samples fall between two equal
// texels. Both give the same pixels, also where the mask is partly covered.
TEST_F(GraphicsProgramTest, MaskedProgramsDrawTheCompleteProgramsPixels) {
    Owned<SRenderTarget> mask(SRenderer::CreateRenderTarget(kProgramTestWidth, kProgramTestHeight));
    ASSERT_NE(mask, nullptr);
    {
        Owned<SGraphics> inner(SRenderer::CreateGraphics(mask.get()));
        ASSERT_NE(inner, nullptr);
        inner->begin();
        inner->clear(SColorF(0.0f, 0.0f, 0.0f, 1.0f));
        inner->fillRoundRect(SBrush(SColorF::White), SRectF(4.3f, 3.6f, 90.2f, 58.9f), SRectCornerF(12.0f));
        inner->fillEllipse(SBrush(SColorF(0.4f, 0.4f, 0.4f, 1.0f)), SRectF(30.5f, 10.2f, 70.1f, 50.7f), 0);
        inner->end();
        inner->present();
    }
    const Picture shape = TestSupport::ReadBack(mask.get());
    std::vector<uint32_t> doubled;
    for (unsigned y = 0; y < 2 * kProgramTestHeight; ++y) {
        for (unsigned x = 0; x < 2 * kProgramTestWidth; ++x) {
            const Rgba texel = shape.at(x / 2, y / 2);
            doubled.push_back(uint32_t{texel.r} | uint32_t{texel.g} << 8 | uint32_t{texel.b} << 16 |
                              uint32_t{texel.a} << 24);
        }
    }
    STexture* const large = makeTexture(2 * kProgramTestWidth, 2 * kProgramTestHeight, doubled);
    STexture* const texture = m_texture;
    SRenderTarget* const picture = m_picture.get();
    const auto draw = [texture, picture](SGpuGraphics& g) {
        g.fillRect(SBrush(SColorF(0.8f, 0.2f, 0.3f, 0.7f)), SRectF(0.0f, 0.0f, 96.0f, 64.0f));
        g.fillEllipse(SBrush(SColorF(0.1f, 0.6f, 0.9f, 0.45f)), SRectF(20.5f, 6.2f, 90.1f, 60.7f), 0);
        g.drawTexture(texture, SRectF(5.5f, 3.25f, 50.0f, 58.0f), SColorF(0.9f, 0.7f, 1.0f, 0.8f), kWhole,
                      STextureRenderParams());
        g.drawTexture(picture, SRectF(40.0f, 4.0f, 92.0f, 60.0f), kOpaqueWhite, kWhole, STextureRenderParams());
    };
    const Picture fetched = frameUnder(draw, mask.get());
    const Picture filtered = frameUnder(draw, large);
    fetched.writePng("GraphicsProgramTest_MaskOfTheTargetsSize");
    EXPECT_EQ(DifferingPixels(fetched, filtered), 0u);
    // With an overlay colour as well.
    const auto faded = [&draw](SGpuGraphics& g) {
        SEffect effect;
        effect.m_overlay_color = SColorF(0.7f, 1.0f, 0.5f, 0.6f);
        g.setEffect(effect);
        draw(g);
        g.setEffect(SEffect());
    };
    EXPECT_EQ(DifferingPixels(frameUnder(faded, mask.get()), frameUnder(faded, large)), 0u);
    // The mask took effect: nothing in its corner, the full colour inside, part of it under the grey ellipse.
    const Rgba background = fetched.at(0, 0);
    EXPECT_EQ(background, (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(fetched.at(2, 32), background);
    EXPECT_NE(fetched.at(10, 32), background);
    EXPECT_NE(fetched.at(50, 30), fetched.at(86, 30));
}

TEST_F(GraphicsProgramTest, PlainShapesBetweenDashedLinesKeepTheirDrawAndPixels) {
    // Shapes between dashed lines get a draw of their own with the plain program, and the dashed lines after them
    // one with the dash program again. The dashed lines lie apart from them, in the bottom rows.
    const auto shapes = [](SGpuGraphics& g) {
        g.fillRoundRect(SBrush(SColorF(0.8f, 0.2f, 0.3f, 0.7f)), SRectF(3.3f, 4.6f, 60.2f, 40.9f), SRectCornerF(7.0f));
        g.drawLine(SPen(SColorF(0.0f, 0.0f, 0.0f, 0.9f), 2.7f), SVec3(2.0f, 50.0f, 0.0f), SVec3(94.0f, 3.5f, 0.0f));
        g.fillEllipse(SBrush(SColorF(0.1f, 0.6f, 0.9f, 0.45f)), SRectF(30.5f, 10.2f, 90.1f, 50.7f), 0);
    };
    const Picture plain = frame(shapes, false);
    const SRenderStatistics plainSent = m_graphics->getFrameStatistics();
    const Picture batched = frame(
        [&shapes](SGpuGraphics& g) {
            const SPen pen(SColorF(1.0f, 1.0f, 1.0f, 1.0f), 2.0f);
            g.drawDashedLine(pen, SVec3(2.0f, 60.0f, 0.0f), SVec3(94.0f, 60.0f, 0.0f), 4.0f, 2.0f, 0.0f);
            shapes(g);
            g.drawDashedLine(pen, SVec3(94.0f, 63.0f, 0.0f), SVec3(2.0f, 63.0f, 0.0f), 4.0f, 2.0f, 0.0f);
        },
        false);
    const SRenderStatistics batchedSent = m_graphics->getFrameStatistics();
    batched.writePng("GraphicsProgramTest_PlainShapesBetweenDashedLines");
    size_t differing = 0;
    for (unsigned y = 0; y < 56; ++y) {
        for (unsigned x = 0; x < kProgramTestWidth; ++x) {
            differing += plain.at(x, y) == batched.at(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0u);
    // Dashed, plain, dashed: three draws, each switching the program.
    EXPECT_EQ(plainSent.drawCalls, 1u);
    EXPECT_EQ(batchedSent.drawCalls, 3u);
    EXPECT_EQ(batchedSent.programSwitches, 3u);
    EXPECT_EQ(batchedSent.primitives, plainSent.primitives + 2u * 14u);
    // And the dashes are there: lit in a dash, dark in a gap.
    EXPECT_EQ(batched.at(4, 60), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(batched.at(7, 60), plain.at(7, 60));
}

TEST_F(GraphicsProgramTest, UniformsFollowEachProgramAcrossSwitches) {
    // The model matrix changes while the textured program is in use; the plain one must get it too. An effect
    // set for one draw must not stay with the complete program once it is reset.
    SEffect brighter;
    brighter.m_brightness = 0.5f;
    const Picture picture = frame(
        [this, brighter](SGpuGraphics& g) {
            g.fillRect(SBrush(SColorF(1.0f, 0.0f, 0.0f, 1.0f)), SRectF(0.0f, 0.0f, 8.0f, 8.0f));
            g.setModelMatrix(SMatrix4x4::Translation3D(SVec3(40.0f, 0.0f, 0.0f)));
            g.drawTexture(m_texture, SRectF(0.0f, 20.0f, 8.0f, 28.0f), kOpaqueWhite, kWhole, STextureRenderParams());
            g.fillRect(SBrush(SColorF(0.0f, 0.0f, 1.0f, 1.0f)), SRectF(0.0f, 40.0f, 8.0f, 48.0f));
            g.setModelMatrix(SMatrix4x4::Identity());
            g.setEffect(brighter);
            g.fillRect(SBrush(SColorF(0.0f, 0.2f, 0.0f, 1.0f)), SRectF(60.0f, 0.0f, 68.0f, 8.0f));
            g.setEffect(SEffect());
            g.setMaskTexture(m_white_mask);
            g.fillRect(SBrush(SColorF(0.0f, 0.2f, 0.0f, 1.0f)), SRectF(80.0f, 0.0f, 88.0f, 8.0f));
        },
        false);
    picture.writePng("GraphicsProgramTest_UniformsFollowEachProgramAcrossSwitches");
    EXPECT_EQ(picture.at(4, 4), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(44, 44), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(picture.at(4, 44), picture.at(kProgramTestWidth - 1, kProgramTestHeight - 1));
    // Brightness adds half of the alpha to each channel.
    EXPECT_TRUE(TestSupport::Near(picture.at(64, 4), Rgba{128, 179, 128, 255})) << picture.at(64, 4);
    EXPECT_TRUE(TestSupport::Near(picture.at(84, 4), Rgba{0, 51, 0, 255})) << picture.at(84, 4);
}

// Draws under an overlay of alpha 0 (a faded-out widget) change no pixel, so they are not handed to the driver;
// under an effect that the complete program needs they still are.
TEST_F(GraphicsProgramTest, FadedOutDrawsAreNotSent) {
    const Picture empty = frame([](SGpuGraphics&) {}, false);
    STexture* const texture = m_texture;
    const auto faded = [texture](SGpuGraphics& g) {
        SEffect effect;
        effect.m_overlay_color = SColorF(1.0f, 1.0f, 1.0f, 0.0f);
        g.setEffect(effect);
        g.fillRoundRect(SBrush(SColorF(0.8f, 0.2f, 0.3f, 0.7f)), SRectF(3.3f, 4.6f, 60.2f, 40.9f), SRectCornerF(7.0f));
        g.drawTexture(texture, SRectF(5.5f, 3.25f, 70.0f, 58.0f), kOpaqueWhite, kWhole, STextureRenderParams());
        g.setEffect(SEffect());
    };
    const Picture unmasked = frame(faded, false);
    EXPECT_EQ(m_graphics->getFrameStatistics().drawCalls, 0u);
    EXPECT_EQ(DifferingPixels(unmasked, empty), 0u);
    const Picture masked = frame(faded, true);
    EXPECT_EQ(DifferingPixels(masked, empty), 0u);
    // An effect beyond the overlay colour takes the complete program, whose draws all go on.
    frame(
        [](SGpuGraphics& g) {
            SEffect effect;
            effect.m_overlay_color = SColorF(1.0f, 1.0f, 1.0f, 0.0f);
            effect.m_brightness = 0.5f;
            g.setEffect(effect);
            g.fillRect(SBrush(SColorF(0.8f, 0.2f, 0.3f, 0.7f)), SRectF(3.3f, 4.6f, 60.2f, 40.9f));
            g.setEffect(SEffect());
        },
        false);
    EXPECT_EQ(m_graphics->getFrameStatistics().drawCalls, 1u);
}

TEST_F(GraphicsProgramTest, FrameStatisticsCountWhatWasSent) {
    const auto draw = [this](SGpuGraphics& g) {
        g.fillRect(SBrush(SColorF(1.0f, 0.0f, 0.0f, 1.0f)), SRectF(0.0f, 0.0f, 8.0f, 8.0f));
        g.drawTexture(m_texture, SRectF(10.0f, 0.0f, 18.0f, 8.0f), kOpaqueWhite, kWhole, STextureRenderParams());
        g.fillRect(SBrush(SColorF(0.0f, 1.0f, 0.0f, 1.0f)), SRectF(20.0f, 0.0f, 28.0f, 8.0f));
        g.fillRect(SBrush(SColorF(0.0f, 0.0f, 1.0f, 1.0f)), SRectF(30.0f, 0.0f, 38.0f, 8.0f));
    };
    for (int round = 0; round < 2; ++round) {
        const SRenderStatistics before = SRenderer::GetStatistics();
        frame(draw, false);
        const SRenderStatistics& sent = m_graphics->getFrameStatistics();
        // The last two rectangles share one draw: a plain, a textured and a plain draw, each program selected
        // once; anti-aliased rectangles and texture quads are 10 and 14 triangles.
        EXPECT_EQ(sent.drawCalls, 3u) << round;
        EXPECT_EQ(sent.primitives, 10u + 14u + 20u) << round;
        EXPECT_EQ(sent.programSwitches, 3u) << round;
        EXPECT_EQ(sent.clears, 1u) << round;
        // The batch's vertices and indices; the empty icon mesh uploads nothing.
        EXPECT_EQ(sent.bufferUploads, 2u) << round;
        EXPECT_EQ(sent.uploadedBytes, (8u * 3u + 12u) * sizeof(SVertexData) + (30u * 3u + 42u) * sizeof(unsigned))
            << round;
        // Only this graphics object drew in between; the read-back draws nothing.
        const SRenderStatistics total = SRenderer::GetStatistics() - before;
        EXPECT_EQ(total.drawCalls, sent.drawCalls) << round;
        EXPECT_EQ(total.uploadedBytes, sent.uploadedBytes) << round;
    }
}

} // namespace
