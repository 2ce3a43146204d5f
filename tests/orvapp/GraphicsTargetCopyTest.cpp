// Copies between render targets: a plain copy replaces the pixels of a rectangle (rows the right way up, held to
// the scissor and to the source), a draw of an opaque target texel for pixel becomes such a copy with the very
// pixels the draw gives, and a target's opacity follows its clears, draws and copies.

#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/graphics/SPen.h"
#include "orvapp/renderer/SRenderStatistics.h"
#include "orvapp/renderer/SRenderer.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Orv;
using GraphicsTest::Owned;
using TestSupport::Picture;
using TestSupport::Rgba;

// Used as the source rectangle wherever a draw should take all of m_source. The "Whole" cases draw
// it into (7, 5)-(47, 35), which is 40 by 30, the source's own size, so each texel lands on one
// pixel.
const SRectF kWholeTexture(-1.0f, -1.0f, -1.0f, -1.0f);

// Adds a second, 40 by 30 target with graphics of its own as the copy source, beside the 128 by 96
// destination that the base fixture makes.
class GraphicsTargetCopyTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    GraphicsTargetCopyTest() : OffscreenGraphicsTest(128, 96) {}

    void SetUp() override {
        OffscreenGraphicsTest::SetUp();
        // An ASSERT in the base SetUp only returns from that function. Without this check, the
        // source would still be created after a failed GL start.
        if (HasFatalFailure()) {
            return;
        }
        m_source.reset(SRenderer::CreateRenderTarget(40, 30));
        ASSERT_NE(m_source, nullptr);
        m_source_graphics.reset(static_cast<SGpuGraphics*>(SRenderer::CreateGraphics(m_source.get())));
        ASSERT_NE(m_source_graphics, nullptr);
    }
    void TearDown() override {
        // The order follows the base fixture's rule: the source graphics go before their target,
        // and both go before the base drops the destination.
        m_source_graphics.reset();
        m_source.reset();
        OffscreenGraphicsTest::TearDown();
    }

    // The source: every pixel different (a colour ramp), over `ground`, with an anti-aliased circle and a
    // half-transparent band on it.
    Picture fillSource(const SColorF& ground) {
        // Draws in a frame of its own on the source graphics, apart from paint on the destination,
        // and returns the read-back pixels that the tests expect to see copied.
        SGpuGraphics& g = *m_source_graphics;
        g.begin();
        g.clear(ground);
        // Anti-aliasing is off so the ramp's cells get hard edges. There are 10 by 10 cells, each
        // 3 by 2 on a 4 by 3 step, so the ground shows in the gaps. For example, the cell at (8,
        // 6) is (0.2, 0.2, 0), since (8 + 6) % 7 is 0.
        g.setAntiAliasing(false);
        for (int y = 0; y < 30; y += 3) {
            for (int x = 0; x < 40; x += 4) {
                const SColorF colour(static_cast<float>(x) / 40.0f, static_cast<float>(y) / 30.0f,
                                     static_cast<float>((x + y) % 7) / 7.0f, 1.0f);
                g.fillRect(SBrush(colour), SRectF(static_cast<float>(x), static_cast<float>(y),
                                                  static_cast<float>(x + 3), static_cast<float>(y + 2)));
            }
        }
        // Anti-aliasing is on again so the ellipse's fractional edges give partly covered pixels,
        // with alphas between 0 and 1, to copy.
        g.setAntiAliasing(true);
        g.fillEllipse(SBrush(SColorF(1.0f, 1.0f, 0.0f, 0.8f)), SRectF(5.5f, 4.25f, 31.0f, 26.5f), 0);
        g.fillRect(SBrush(SColorF(0.0f, 0.0f, 1.0f, 0.5f)), SRectF(0.0f, 12.0f, 40.0f, 17.0f));
        g.end();
        g.present();
        return TestSupport::ReadBack(m_source.get());
    }

    // The destination's ground before each drawing: half-transparent grey with a diagonal line.
    void ground(SGpuGraphics& g) {
        // The half-transparent clear and the 0.7-alpha line make the destination translucent. A
        // copy that blended instead of replacing would then give other pixels.
        g.clear(SColorF(0.25f, 0.25f, 0.25f, 0.5f));
        g.drawLine(SPen(SColorF(0.0f, 1.0f, 0.0f, 0.7f), 3.0f, EStrokeAlign::Center, ECapStyle::Flat),
                   SVec3(0.0f, 0.0f, 0.0f), SVec3(128.0f, 96.0f, 0.0f));
    }

    Owned<SRenderTarget> m_source;
    Owned<SGpuGraphics> m_source_graphics;
};

TEST_F(GraphicsTargetCopyTest, APlainCopyReplacesTheRectangleInsideTheScissorAndTheSource) {
    const Picture source = fillSource(SColorF(0.0f, 0.0f, 0.0f, 0.0f));
    // The statistics are global counters, so only the difference across the paint counts this
    // drawing's work.
    const SRenderStatistics before = SRenderer::GetStatistics();
    const Picture picture = paint("GraphicsTargetCopyTest_PlainCopy", [&](SGpuGraphics& g) {
        ground(g);
        // (4, 2)-(28, 22) of the source at (8, 6), the scissor cutting its left and bottom.
        g.setScissor(SRect(10, 0, 128, 20));
        // The 24 by 20 rectangle would cover x 8..31 and y 6..25. The scissor cuts this to x
        // 10..31 and y 6..19, which the check below expects.
        g.copyTarget(m_source.get(), SRect(4, 2, 28, 22), 8, 6);
        // Reaching past the source's top-left corner: only its pixels from (0, 0) come, at (64 + 4, 40 + 4).
        g.setScissor(SRect(0, 0, -1, -1));
        // The rectangle is clipped to (0, 0)-(8, 8) of the source, and the destination moves by
        // the same 4, so the copy covers (68, 44)-(76, 52).
        g.copyTarget(m_source.get(), SRect(-4, -4, 8, 8), 64, 40);
        // Past its bottom-right corner and the target's right edge.
        g.copyTarget(m_source.get(), SRect(30, 20, 60, 60), 120, 80);
    });
    const SRenderStatistics spent = SRenderer::GetStatistics() - before;
    // Each copyTarget call counts, clipped or not.
    EXPECT_EQ(spent.copies, 3u);
    // The reference is the same ground alone, through paint's own transparent clear. Every pixel
    // outside the three rectangles must match it.
    const Picture groundOnly = paint("GraphicsTargetCopyTest_PlainCopyGround", [&](SGpuGraphics& g) { ground(g); });

    int copied = 0;
    for (unsigned y = 0; y < 96; ++y) {
        for (unsigned x = 0; x < 128; ++x) {
            Rgba expected = groundOnly.at(x, y);
            if (x >= 10 && x < 8 + 24 && y >= 6 && y < 20) {
                // Rows are not flipped. For example, pixel (10, 6) takes source (10 - 8 + 4, 6 - 6
                // + 2) = (6, 2).
                expected = source.at(x - 8 + 4, y - 6 + 2);
            } else if (x >= 68 && x < 76 && y >= 44 && y < 52) {
                expected = source.at(x - 68, y - 44);
            } else if (x >= 120 && y >= 80 && y < 90) {
                expected = source.at(x - 120 + 30, y - 80 + 20);
            }
            // Counts the pixels where the copy should change the ground. This keeps the test from
            // passing when the source looks like the ground.
            copied += expected == groundOnly.at(x, y) ? 0 : 1;
            ASSERT_EQ(picture.at(x, y), expected) << x << ", " << y;
        }
    }
    EXPECT_GT(copied, 200) << "the copies bring pixels unlike the ground";
}

TEST_F(GraphicsTargetCopyTest, ADrawOfAnOpaqueTargetTexelForPixelIsACopyWithTheDrawsPixels) {
    // An opaque clear leaves the source marked opaque, which is the condition for turning the draw
    // into a copy.
    fillSource(SColorF(0.1f, 0.2f, 0.3f, 1.0f));
    ASSERT_TRUE(m_source->isOpaque());
    struct Case {
        const char* name;
        SRectF rect;
        SRectF source;
        bool antiAliased;
        SRect scissor;
    };
    const SRect none(0, 0, -1, -1);
    const Case cases[] = {
        {"Whole", SRectF(7.0f, 5.0f, 47.0f, 35.0f), kWholeTexture, true, none},
        {"WholeAliased", SRectF(7.0f, 5.0f, 47.0f, 35.0f), kWholeTexture, false, none},
        {"Part", SRectF(60.0f, 50.0f, 80.0f, 60.0f), SRectF(10.0f, 5.0f, 30.0f, 15.0f), true, none},
        {"Scissored", SRectF(7.0f, 5.0f, 47.0f, 35.0f), kWholeTexture, true, SRect(20, 0, 30, 96)},
        {"PastTheEdges", SRectF(-13.0f, 80.0f, 27.0f, 110.0f), kWholeTexture, true, none},
    };
    for (const Case& c : cases) {
        Picture pictures[2];
        // Runs the opaque case first and the other second, indexed by the flag. setOpaque changes
        // only the flag, not the texels, so both runs sample the same content.
        for (int opaque = 1; opaque >= 0; --opaque) {
            // The same texels, once known to be opaque and once not: a copy, then the draw.
            m_source->setOpaque(opaque == 1);
            const SRenderStatistics before = SRenderer::GetStatistics();
            pictures[opaque] =
                paint(std::string("GraphicsTargetCopyTest_Draw") + c.name + (opaque ? "Copied" : "Drawn"),
                      [&](SGpuGraphics& g) {
                          // The ground is always drawn anti-aliased, so its line is the same in
                          // both pictures. Only the texture draw takes the case's setting.
                          g.setAntiAliasing(true);
                          ground(g);
                          g.setAntiAliasing(c.antiAliased);
                          g.setScissor(c.scissor);
                          g.drawTexture(m_source.get(), c.rect, SColorF(1.0f, 1.0f, 1.0f, 1.0f), c.source,
                                        STextureRenderParams::PixelCopy());
                      });
            const SRenderStatistics spent = SRenderer::GetStatistics() - before;
            // Only the run that marks the source opaque may become a copy. The other must go
            // through the normal draw.
            EXPECT_EQ(spent.copies, opaque == 1 ? 1u : 0u) << c.name;
        }
        int differing = 0;
        for (unsigned y = 0; y < 96; ++y) {
            for (unsigned x = 0; x < 128; ++x) {
                differing += pictures[0].at(x, y) == pictures[1].at(x, y) ? 0 : 1;
            }
        }
        // Zero means the copy reproduces the draw exactly, including at the scissor ("Scissored")
        // and where the rectangle passes the target's left and bottom edges ("PastTheEdges").
        EXPECT_EQ(differing, 0) << c.name << ": pixels where the copy differs from the draw";
    }
}

TEST_F(GraphicsTargetCopyTest, OnlyATexelForPixelDrawOfAnOpaqueTargetUntouchedByStateIsCopied) {
    fillSource(SColorF(0.1f, 0.2f, 0.3f, 1.0f));
    ASSERT_TRUE(m_source->isOpaque());
    const SColorF white(1.0f, 1.0f, 1.0f, 1.0f);
    const SRectF at(7.0f, 5.0f, 47.0f, 35.0f);
    // Each case changes one thing from the plain opaque texel-for-pixel draw, here the x address
    // mode.
    STextureRenderParams repeat = STextureRenderParams::PixelCopy();
    repeat.m_sampler.m_x_address_mode = STextureRenderParams::Sampler::ClampColor;
    STextureRenderParams shifted = STextureRenderParams::PixelCopy();
    // A half-texel-wide horizontal shift of the texture coordinates.
    shifted.m_uv_offset = SVec2(0.5f, 0.0f);
    struct Case {
        const char* name;
        std::function<void(SGpuGraphics&)> draw;
    };
    const Case cases[] = {
        {"Tinted",
         [&](SGpuGraphics& g) {
             g.drawTexture(m_source.get(), at, SColorF(1.0f, 0.5f, 1.0f, 1.0f), kWholeTexture,
                           STextureRenderParams::PixelCopy());
         }},
        {"Filtered", [&](SGpuGraphics& g) { g.drawTexture(m_source.get(), at, white, kWholeTexture, {}); }},
        {"ClampColour", [&](SGpuGraphics& g) { g.drawTexture(m_source.get(), at, white, kWholeTexture, repeat); }},
        {"UvOffset", [&](SGpuGraphics& g) { g.drawTexture(m_source.get(), at, white, kWholeTexture, shifted); }},
        {"Stretched",
         [&](SGpuGraphics& g) {
             // 80 pixels wide for 40 texels, so the draw stretches.
             g.drawTexture(m_source.get(), SRectF(7.0f, 5.0f, 87.0f, 35.0f), white, kWholeTexture,
                           STextureRenderParams::PixelCopy());
         }},
        {"BetweenPixels",
         [&](SGpuGraphics& g) {
             // Alignment is switched off first, so the 7.5 left edge reaches the draw as given.
             g.setAutoPixelAlignment(false);
             g.drawTexture(m_source.get(), SRectF(7.5f, 5.0f, 47.5f, 35.0f), white, kWholeTexture,
                           STextureRenderParams::PixelCopy());
         }},
        {"Faded",
         [&](SGpuGraphics& g) {
             SEffect effect;
             effect.m_overlay_color = SColorF(1.0f, 1.0f, 1.0f, 0.5f);
             g.setEffect(effect);
             g.drawTexture(m_source.get(), at, white, kWholeTexture, STextureRenderParams::PixelCopy());
         }},
        {"Moved",
         [&](SGpuGraphics& g) {
             g.setModelMatrix(SMatrix4x4::Translation3D(SVec3(2.0f, 0.0f, 0.0f)));
             g.drawTexture(m_source.get(), at, white, kWholeTexture, STextureRenderParams::PixelCopy());
         }},
        {"Masked",
         [&](SGpuGraphics& g) {
             g.setMaskTexture(m_source.get());
             g.drawTexture(m_source.get(), at, white, kWholeTexture, STextureRenderParams::PixelCopy());
             // The mask is cleared so the cases that follow and the last draw do not inherit it.
             g.setMaskTexture(nullptr);
         }},
    };
    for (const Case& c : cases) {
        const SRenderStatistics before = SRenderer::GetStatistics();
        paint(std::string("GraphicsTargetCopyTest_NotCopied") + c.name, [&](SGpuGraphics& g) {
            ground(g);
            c.draw(g);
        });
        const SRenderStatistics spent = SRenderer::GetStatistics() - before;
        EXPECT_EQ(spent.copies, 0u) << c.name;
        // Checks that each change falls back to real draws rather than being dropped.
        EXPECT_GE(spent.drawCalls, 2u) << c.name << ": the line and the texture drawn";
    }
    // A source that is not opaque is drawn, since its draw blends.
    m_source->setOpaque(false);
    const SRenderStatistics before = SRenderer::GetStatistics();
    paint("GraphicsTargetCopyTest_NotCopiedTranslucent", [&](SGpuGraphics& g) {
        ground(g);
        g.drawTexture(m_source.get(), at, white, kWholeTexture, STextureRenderParams::PixelCopy());
    });
    EXPECT_EQ((SRenderer::GetStatistics() - before).copies, 0u);
}

TEST_F(GraphicsTargetCopyTest, OpacityFollowsClearsDrawsCopiesAndResizes) {
    SRenderTarget* const target = m_target.get();
    EXPECT_FALSE(target->isOpaque()) << "a new target holds nothing known";
    // Unlike paint, this frame neither clears nor reads back, so each step works on whatever
    // earlier steps left in the target.
    const auto frame = [&](const std::function<void(SGpuGraphics&)>& draw) {
        m_graphics->begin();
        draw(*m_graphics);
        m_graphics->end();
        m_graphics->present();
    };
    // An opaque clear of the whole target, then blended shapes of every alpha: still alpha 1 everywhere.
    frame([&](SGpuGraphics& g) {
        g.clear(SColorF(0.2f, 0.3f, 0.4f, 1.0f));
        // Blended over alpha 1, source-over keeps alpha at a_s + 1·(1 − a_s) = 1. For example, 0.3
        // + 0.7 for the ellipse, and the same for the 0.01 line and the fully transparent
        // rectangle.
        g.fillEllipse(SBrush(SColorF(1.0f, 0.0f, 0.0f, 0.3f)), SRectF(3.3f, 2.7f, 90.0f, 60.0f), 0);
        g.drawLine(SPen(SColorF(0.0f, 1.0f, 0.0f, 0.01f), 5.0f, EStrokeAlign::Center, ECapStyle::Round),
                   SVec3(0.0f, 90.0f, 0.0f), SVec3(120.0f, 3.0f, 0.0f));
        g.fillRect(SBrush(SColorF(0.0f, 0.0f, 0.0f, 0.0f)), SRectF(10.0f, 10.0f, 50.0f, 50.0f));
    });
    EXPECT_TRUE(target->isOpaque());
    const Picture opaque = TestSupport::ReadBack(target);
    int translucent = 0;
    // Checks the actual pixels, not just the flag.
    for (unsigned y = 0; y < opaque.height; ++y) {
        for (unsigned x = 0; x < opaque.width; ++x) {
            translucent += opaque.at(x, y).a == 255 ? 0 : 1;
        }
    }
    EXPECT_EQ(translucent, 0) << "pixels below alpha 1 after blending over an opaque clear";

    struct Step {
        const char* name;
        std::function<void(SGpuGraphics&)> draw;
        bool opaqueAfter;
    };
    // The steps run in order, each on what the previous one left, so the expected flag depends on
    // that history.
    const Step steps[] = {
        {"an opaque clear of a part keeps it",
         [](SGpuGraphics& g) {
             g.setScissor(SRect(5, 5, 20, 20));
             g.clear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
         },
         true},
        {"a translucent clear of a part loses it",
         [](SGpuGraphics& g) {
             g.setScissor(SRect(5, 5, 20, 20));
             g.clear(SColorF(1.0f, 1.0f, 1.0f, 0.5f));
         },
         false},
        {"an opaque clear of a part does not bring it back",
         [](SGpuGraphics& g) {
             // A scissor right edge of 127 leaves column 127 uncleared, and with it the
             // translucent pixels from the step before.
             g.setScissor(SRect(0, 0, 127, 96));
             g.clear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
         },
         false},
        {"an opaque clear of the whole target, through a scissor as large, does",
         [](SGpuGraphics& g) {
             // Covers all 128 by 96 pixels, so this counts as clearing the whole target.
             g.setScissor(SRect(0, 0, 128, 96));
             g.clear(SColorF(0.0f, 0.0f, 0.0f, 1.0f));
         },
         true},
        {"a copy of an opaque target keeps it",
         [&](SGpuGraphics& g) {
             // The 40 by 30 copy brings only pixels from a source marked opaque, so the
             // destination keeps its flag.
             m_source->setOpaque(true);
             g.copyTarget(m_source.get(), SRect(0, 0, 40, 30), 3, 3);
         },
         true},
        {"a copy of a translucent one loses it",
         [&](SGpuGraphics& g) {
             m_source->setOpaque(false);
             // Even a 4 by 4 copy from a source that is not opaque is enough to clear the
             // destination's flag.
             g.copyTarget(m_source.get(), SRect(0, 0, 4, 4), 3, 3);
         },
         false},
    };
    for (const Step& step : steps) {
        frame(step.draw);
        EXPECT_EQ(target->isOpaque(), step.opaqueAfter) << step.name;
    }
    // Makes the target opaque again, so the next check shows that only the resize clears the flag.
    frame([](SGpuGraphics& g) { g.clear(SColorF(0.0f, 0.0f, 0.0f, 1.0f)); });
    ASSERT_TRUE(target->isOpaque());
    target->resize(SSize(64, 64));
    EXPECT_FALSE(target->isOpaque()) << "a resize loses the contents";
}

} // namespace
