// Rich text blocks drawn by the GPU graphics: fills, selection, glyph quads with shadows, inline images and
// culling, with WenQuanYi Micro Hei through the glyph cache; and a line read back from the GPU.
#include "orvapp/graphics/SGpuGraphics.h"
#include "orvapp/image/SImage.h"
#include "orvapp/renderer/SIndexBuffer.h"
#include "orvapp/renderer/SMesh.h"
#include "orvapp/renderer/SVertexBuffer.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SFontManager.h"
#include "orvapp/text/SGlyphCache.h"
#include "tests/orvapp/GlyphTestFonts.h"
#include "tests/orvapp/GraphicsSupport.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Orv;
using TestSupport::Rgba;

// Fixture that builds the test's rich text in m_block from spans in the WenQuanYi family and a 12
// x 12 image, draws it with m_graphics, then reads back the draw calls and batch mesh that the
// draw recorded.
class GraphicsTextBlockTest : public GraphicsTest::OffscreenGraphicsTest {
protected:
    // The offscreen target is 400 x 80 pixels, while the text block laid out inside it is 300 x 40
    // (set in SetUp).
    GraphicsTextBlockTest() : OffscreenGraphicsTest(400, 80) {}

    void SetUp() override {
        // The font check comes before the base SetUp, so no GL context is created when the test is
        // going to be skipped.
        if (!GlyphTest::HaveTestFonts()) {
            GTEST_SKIP() << "fonts-wqy-microhei and fonts-dejavu-core are needed";
        }
        OffscreenGraphicsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure is
        // checked here before m_graphics is used.
        if (HasFatalFailure()) {
            return;
        }
        // The family name is read from the loaded font, so every span names the font exactly as
        // the font manager registered it.
        m_family = SFontManager::Get()->getFont(GlyphTest::EnsureTestFonts().wqy)->familyName;
        // 12 x 12 RGBA pixels, each (0, 200, 0, 255): opaque green. RichTextLinePicture later
        // scales this 200 by the selected-image tint.
        std::vector<uint8_t> green(12 * 12 * 4, 0);
        for (size_t i = 0; i < 12 * 12; ++i) {
            green[i * 4 + 1] = 200;
            green[i * 4 + 3] = 255;
        }
        m_image = std::make_unique<SImage>(green.data(), 12u, 12u);
        ASSERT_NE(m_image->getTexture(), nullptr);
        m_block.setSize(SSize(300, 40));
    }
    void TearDown() override {
        // The block is cleared first, so the Image nodes built from m_image.get() go away before
        // the image itself is destroyed.
        m_block.clear();
        m_image.reset();
        OffscreenGraphicsTest::TearDown();
    }

    // Styles every span the same way (test family, dark grey 20/20/20, size 18 unless given),
    // appends it and returns it, so a test can chain further setters such as Shadow or
    // BackgroundColor.
    STextBlock::Span& span(STextBlock::Paragraph& paragraph, const char* text, uint16_t size = 18) {
        STextBlock::Span* node = STextBlock::Span::Create(text);
        node->Font(m_family).Size(size).Color(SColor(20, 20, 20, 255));
        paragraph.addNode(node);
        return *node;
    }
    // Each call appends a new paragraph to m_block. The helpers take no part in layout, so tests
    // call relayout() themselves.
    STextBlock::Paragraph& paragraph() {
        STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
        m_block.addParagraph(paragraph);
        return *paragraph;
    }

    // Quads of the textured mesh calls (glyphs and images), in drawing order: first vertex of each.
    struct Quad {
        // The texture of the mesh call the quad came from, which is the image's texture for an
        // inline image.
        STexture* texture;
        SVertexData corner; // top-left
        // The vertex two places after the corner, i.e. the diagonal corner, so opposite minus
        // corner gives the quad's width and height.
        SVertexData opposite;
    };
    // Only MeshRender calls with a texture are kept. Each quad is read as 6 indices (two
    // triangles), and its first index is taken as the top-left vertex. This relies on the batch
    // mesh holding a quad's vertices consecutively, with its opposite corner at +2.
    std::vector<Quad> texturedQuads() const {
        std::vector<Quad> quads;
        SIndexBuffer* indices = m_graphics->getBatchMesh()->getIndexBuffer();
        SVertexBuffer* vertices = m_graphics->getBatchMesh()->getVertexBuffer();
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            if (call->m_kind != SGpuGraphics::MeshRender) {
                continue;
            }
            const auto* mesh = static_cast<SGpuGraphics::DrawCall_MeshRender*>(call);
            if (mesh->m_texture == nullptr) {
                continue;
            }
            for (unsigned i = 0; i < mesh->m_index_count; i += 6) {
                const unsigned first = indices->data()[mesh->m_first_index + i];
                quads.push_back({mesh->m_texture, vertices->data()[first], vertices->data()[first + 2]});
            }
        }
        return quads;
    }
    // Index count of the untextured calls (background, underline and selection fills).
    unsigned fillIndices() const {
        // Sums the index counts of the untextured mesh calls. With anti-aliasing off, each filled
        // rectangle adds 6 indices, which SelectionIsFilledOnlyWhenAskedButImagesAreAlwaysTinted
        // relies on.
        unsigned count = 0;
        for (SGpuGraphics::DrawCall* call : m_graphics->getDrawCalls()) {
            if (call->m_kind == SGpuGraphics::MeshRender &&
                static_cast<SGpuGraphics::DrawCall_MeshRender*>(call)->m_texture == nullptr) {
                count += static_cast<SGpuGraphics::DrawCall_MeshRender*>(call)->m_index_count;
            }
        }
        return count;
    }

    U8String m_family;
    std::unique_ptr<SImage> m_image;
    STextBlock m_block;
};

TEST_F(GraphicsTextBlockTest, OriginTakesOffsetAndDpiWhichAreRestored) {
    span(paragraph(), "ab").BackgroundColor(SColor(255, 230, 150, 255));
    m_block.relayout();
    ASSERT_GT(m_block.getLayouter()->m_fill_rects.size(), 0);
    // The layouter's background rectangle is in block coordinates; it is read before drawing so it
    // can be compared with the placed vertex.
    const SRectF background = m_block.getLayouter()->m_fill_rects[0]->m_rect;
    // Without anti-aliasing, the fill has no half-pixel inset or fringe vertices, so vertex 0 of
    // the batch is the background's own corner.
    m_graphics->setAntiAliasing(false);
    m_graphics->begin();
    // Worked origin: the draw position (10, 20) plus the offset (5, 5) gives (15, 25); times DPI 2
    // that is (30, 50). The block's local coordinates are then added unscaled.
    m_graphics->setPositionOffset(SVec3(5.0f, 5.0f, 0.0f));
    m_graphics->setDpi(2.0f);
    m_graphics->drawTextBlock(&m_block, SVec3(10.0f, 20.0f, 0.0f), true);
    // drawTextBlock must put the offset and the DPI back exactly as they were before the call.
    EXPECT_EQ(m_graphics->getPositionOffset(), SVec3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(m_graphics->getDpi(), 2.0f);
    // The background is the first fill: at the origin (30, 50), not moved or scaled again.
    const SVertexData& first = m_graphics->getBatchMesh()->getVertexBuffer()->data()[0];
    EXPECT_EQ(first.position.x, std::roundf(30.0f + background.left));
    EXPECT_EQ(first.position.y, std::roundf(50.0f + background.top));
    // Glyph quads sit at the origin too, at whole pixels.
    const std::vector<Quad> quads = texturedQuads();
    ASSERT_EQ(quads.size(), 2u);
    const STextLayoutedChar& a = m_block.getLayouter()->m_chars[0];
    // The corner x is origin + pen x + the glyph bitmap's left offset. The y is origin + m_y with
    // nothing added, and the comparison is exact, with no rounding.
    EXPECT_EQ(quads[0].corner.position.x, 30.0f + a.m_x + a.m_glyph->bitmapOffsetX);
    EXPECT_EQ(quads[0].corner.position.y, 50.0f + a.m_y);
    EXPECT_EQ(quads[0].opposite.position.x - quads[0].corner.position.x, a.m_glyph->bitmapWidth);
    EXPECT_EQ(a.m_glyph->state, SGlyphData::Packed);
}

TEST_F(GraphicsTextBlockTest, QuadsPerCharacter) {
    struct Case {
        const char* text;
        bool shadow;
        size_t quads;
    };
    // Tabs, line feeds and spaces have no pixels to draw; a shadow doubles every glyph.
    for (const Case& c : {Case{"ab", false, 2}, Case{"ab", true, 4}, Case{"a\tb\nc", false, 3}, Case{"a b", true, 4},
                          Case{"\t\n", false, 0}}) {
        // The block is cleared for each case, so earlier paragraphs add no quads; the graphics is
        // begun again and ended per case as well.
        m_block.clear();
        STextBlock::Span& s = span(paragraph(), c.text);
        if (c.shadow) {
            s.Shadow(SColor(255, 0, 0, 255), SVec3(2.0f, 3.0f, 0.0f));
        }
        m_block.relayout();
        m_graphics->begin();
        m_graphics->drawTextBlock(&m_block, SVec3(0.0f, 0.0f, 0.0f), false);
        const std::vector<Quad> quads = texturedQuads();
        EXPECT_EQ(quads.size(), c.quads) << c.text;
        // The check on size keeps quads[1] in range when a case draws fewer quads than expected.
        if (c.shadow && quads.size() >= 2) {
            // The shadow comes first, moved by its offset, in its colour.
            EXPECT_EQ(quads[0].corner.color.r, 1.0f);
            EXPECT_EQ(quads[1].corner.color.r, 20.0f / 255.0f);
            // Shadow corner minus text corner equals the Shadow offset (2, 3), with no DPI scaling
            // at the default DPI.
            EXPECT_EQ(quads[0].corner.position.x - quads[1].corner.position.x, 2.0f);
            EXPECT_EQ(quads[0].corner.position.y - quads[1].corner.position.y, 3.0f);
        }
        m_graphics->end();
    }
}

TEST_F(GraphicsTextBlockTest, SelectionIsFilledOnlyWhenAskedButImagesAreAlwaysTinted) {
    STextBlock::Paragraph& p = paragraph();
    span(p, "x");
    p.addNode(STextBlock::Image::Create(m_image.get()));
    // The range 0 to 2 covers both the "x" and the image node that follows it.
    m_block.setSelectedRange(0, 2);
    m_block.relayout();
    ASSERT_GT(m_block.getLayouter()->m_selection_rects.size(), 0);
    for (bool showSelection : {false, true}) {
        // Anti-aliasing is off so that each selection rectangle is exactly one 6-index fill.
        m_graphics->setAntiAliasing(false);
        m_graphics->begin();
        m_graphics->drawTextBlock(&m_block, SVec3(0.0f, 0.0f, 0.0f), showSelection);
        // With showSelection false there are no fill indices at all; with true there are 6 per
        // selection rectangle.
        EXPECT_EQ(fillIndices(), showSelection ? 6u * m_block.getLayouter()->m_selection_rects.size() : 0u);
        const std::vector<Quad> quads = texturedQuads();
        ASSERT_EQ(quads.size(), 2u);
        EXPECT_EQ(quads[1].texture, m_image->getTexture());
        // White tint times the selected-image tint (165, 209, 255).
        EXPECT_NEAR(quads[1].corner.color.r, 165.0f / 255.0f, 1e-6f);
        EXPECT_NEAR(quads[1].corner.color.g, 209.0f / 255.0f, 1e-6f);
        // The image quad is 12 pixels wide, the image's own width.
        EXPECT_EQ(quads[1].opposite.position.x - quads[1].corner.position.x, 12.0f);
        m_graphics->end();
    }
    // Not selected: the image's own tint.
    m_block.setSelectedRange(0, 1);
    m_graphics->begin();
    m_graphics->drawTextBlock(&m_block, SVec3(0.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(texturedQuads()[1].corner.color.g, 1.0f);
}

TEST_F(GraphicsTextBlockTest, LinkUnderThePointerOfAnEditBlockTakesTheHoverColour) {
    STextEditBlock edit;
    edit.setSize(SSize(300, 40));
    STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
    edit.addParagraph(paragraph);
    for (const char* text : {"ab", "link"}) {
        STextBlock::Span* node = STextBlock::Span::Create(text);
        node->Font(m_family).Size(18).Color(SColor(20, 20, 20, 255));
        paragraph->addNode(node);
    }
    // Node 1 is the "link" span added second in the loop above.
    auto* link = static_cast<STextBlock::Span*>(paragraph->getNode(1));
    link->setHRef("https://example.org/");
    edit.setHlinkHoverColor(SColor(255, 0, 255, 255));
    edit.relayout();
    // m_chars[2] is the "l" of "link", because "ab" takes indices 0 and 1.
    const STextLayoutedChar& l = edit.getLayouter()->m_chars[2];
    // The pointer goes 2 and 4 pixels inside that character's origin, so the edit block's hit test
    // lands on the link span.
    edit.mouseMove(SVec2(static_cast<float>(l.m_x + 2), static_cast<float>(l.m_y + 4)));
    ASSERT_EQ(edit.getHitSapn(), link);
    m_graphics->begin();
    m_graphics->drawTextBlock(&edit, SVec3(0.0f, 0.0f, 0.0f), false);
    const std::vector<Quad> quads = texturedQuads();
    // Six glyph quads: a, b, l, i, n, k.
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[1].corner.color.g, 20.0f / 255.0f); // "b" keeps its colour
    // Quads 2 to 5 are the link's four letters, drawn in the hover colour (255, 0, 255): g 0, b 1.
    for (size_t i = 2; i < 6; ++i) {
        EXPECT_EQ(quads[i].corner.color.g, 0.0f) << i;
        EXPECT_EQ(quads[i].corner.color.b, 1.0f) << i;
    }
    m_graphics->end();
}

TEST_F(GraphicsTextBlockTest, CullingLeavesOutCharactersOffTheTarget) {
    span(paragraph(), "abc");
    m_block.relayout();
    for (bool optimise : {true, false}) {
        m_block.setOptimize(optimise);
        m_graphics->begin();
        // At x = -1000, all three glyphs lie left of the 400-pixel target. With optimise set they
        // are culled; without it all three are still emitted.
        m_graphics->drawTextBlock(&m_block, SVec3(-1000.0f, 0.0f, 0.0f), false);
        EXPECT_EQ(texturedQuads().size(), optimise ? 0u : 3u);
        m_graphics->end();
    }
}

// One line on white: plain text, a background, a shadow, an underlined link, an inline image, and a
// selection over part of it.
TEST_F(GraphicsTextBlockTest, RichTextLinePicture) {
    STextBlock::Paragraph& p = paragraph();
    // "Quaverton 八音盒" is 13 characters (indices 0 to 12), which puts the six background spaces at
    // 13 to 18.
    span(p, "Quaverton 八音盒");
    span(p, "      ").BackgroundColor(SColor(255, 220, 120, 255));
    span(p, " Shadow", 22).Shadow(SColor(255, 40, 40, 255), SVec3(2.0f, 2.0f, 0.0f));
    span(p, " link").Color(SColor(0, 84, 251, 255)).Underline(true).HRef("https://example.org/");
    span(p, " ");
    p.addNode(STextBlock::Image::Create(m_image.get()));
    span(p, "    end");
    const uint32_t selectedFrom = 16; // inside the background's spaces (13 to 18)
    // An end of 100 lies past the last character, so the selection runs from index 16 to the end
    // of the line.
    m_block.setSelectedRange(selectedFrom, 100);
    m_block.relayout();
    const STextLayouter& layouter = *m_block.getLayouter();

    m_graphics->begin();
    m_graphics->clear(SColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_graphics->drawTextBlock(&m_block, SVec3(8.0f, 8.0f, 0.0f), true);
    m_graphics->end();
    m_graphics->present();
    const TestSupport::Picture picture = TestSupport::ReadBack(m_target.get());
    picture.writePng("GraphicsTextBlockTest_RichTextLine");

    // Where characters are, in target pixels.
    std::vector<int> imageAt, spacesAt;
    for (int i = 0; i < layouter.m_chars.size(); ++i) {
        const STextLayoutedChar& c = layouter.m_chars[static_cast<unsigned>(i)];
        if (c.m_node != nullptr && c.m_node->getType() == STextBlock::Node::ImageNode) {
            // The image character's layout position plus the draw origin 8 gives the image's
            // top-left in target pixels.
            imageAt = {c.m_x + 8, c.m_y + 8};
        }
        if (i == 14 || i == 17) { // a space outside and one inside the selection, both on the background
            // Both sampled spaces are probed 2 pixels in from their left edge, to stay inside the
            // character cell.
            spacesAt.push_back(c.m_x + 8 + 2);
        }
    }
    ASSERT_EQ(imageAt.size(), 2u);
    ASSERT_EQ(spacesAt.size(), 2u);
    const SRectF band = layouter.m_selection_rects[0]->m_rect;
    // The sample row is the middle of the first selection band, shifted by the draw origin 8.
    const auto middle = static_cast<unsigned>(8.0f + (band.top + band.bottom) / 2.0f);

    // The background's spaces: the background alone, then with the selection (0, 128, 255, 120) over it.
    EXPECT_TRUE(TestSupport::Near(picture.at(static_cast<unsigned>(spacesAt[0]), middle), Rgba{255, 220, 120, 255}, 2))
        << picture.at(static_cast<unsigned>(spacesAt[0]), middle);
    // Worked blend of (0, 128, 255) at alpha 120/255 over (255, 220, 120): r = 255 × 135/255 =
    // 135, g ≈ 116.5 + 60.2 ≈ 177, b ≈ 63.5 + 120 = 183.5.
    EXPECT_TRUE(TestSupport::Near(picture.at(static_cast<unsigned>(spacesAt[1]), middle), Rgba{135, 177, 183, 255}, 3))
        << picture.at(static_cast<unsigned>(spacesAt[1]), middle);
    // The selected image: its green times the selected-image tint's green (209 / 255).
    const Rgba image = picture.at(static_cast<unsigned>(imageAt[0] + 6), static_cast<unsigned>(imageAt[1] + 6));
    // Only the tinted green shows here: 200 × 209 / 255 ≈ 164, with no trace of the selection fill
    // behind the opaque image.
    EXPECT_TRUE(TestSupport::Near(image, Rgba{0, 164, 0, 255}, 3)) << image;
    // Unselected text left of the selection has dark ink; the shadowed word has red shadow pixels.
    int dark = 0, shadow = 0;
    // The whole picture is counted: dark means all three channels below 80, and shadow red means r
    // above 200 with g and b below 120.
    for (unsigned y = 0; y < picture.height; ++y) {
        for (unsigned x = 0; x < picture.width; ++x) {
            const Rgba pixel = picture.at(x, y);
            dark += pixel.r < 80 && pixel.g < 80 && pixel.b < 80 ? 1 : 0;
            shadow += pixel.r > 200 && pixel.g < 120 && pixel.b < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);
    EXPECT_GT(shadow, 20);
}

} // namespace
