// Rich text blocks on the GPU graphics: rectangles as fills, glyphs and inline images as textured quads of
// the glyph pages and the images' textures.
#include "orvapp/graphics/SGpuGraphics.h"

#include "orvapp/graphics/SBrush.h"
#include "orvapp/image/SImage.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/text/SGlyphCache.h"
#include "orvcore/math/SColor.h"

#include <cmath>

namespace Orv {

namespace {

// The span drawn in the hyperlink hover colour: the one under the pointer in an edit block.
const STextBlock::Span* HoverSpan(const STextBlock* block) {
    const auto* edit = dynamic_cast<const STextEditBlock*>(block);
    return edit != nullptr ? edit->getHitSapn() : nullptr;
}

} // namespace

void SGpuGraphics::drawTextBlock(STextBlock* block, const SVec3& position, bool showSelection) {
    if (block == nullptr) {
        return;
    }
    block->check_relayout();
    const STextLayouter* const layouter = block->getLayouter();
    if (layouter == nullptr) {
        return;
    }
    const SVec3 origin((position.x + m_position_offset.x) * m_dpi, (position.y + m_position_offset.y) * m_dpi,
                       (position.z + m_position_offset.z) * m_dpi);
    // The layout is in pixels already: the fills below must not be moved or scaled again.
    const SVec3 savedOffset = m_position_offset;
    const float savedDpi = m_dpi;
    m_position_offset = SVec3(0.0f, 0.0f, 0.0f);
    m_dpi = 1.0f;

    const auto fill = [&](const SArray<STextLayouter::FillRect*>& rects) {
        for (const STextLayouter::FillRect* rect : rects) {
            fillRect(SBrush(rect->m_color.toColorF()),
                     SRectF(rect->m_rect.left + origin.x, rect->m_rect.top + origin.y, rect->m_rect.right + origin.x,
                            rect->m_rect.bottom + origin.y));
        }
    };
    fill(layouter->m_fill_rects);
    if (showSelection) {
        fill(layouter->m_selection_rects);
    }

    // The characters to draw, with their glyphs queued so that one packing pass places them all.
    SGlyphCache* const glyphs = SGlyphCache::Get();
    const SSize target = getSize();
    const SVec2 offset(origin.x, origin.y);
    const bool cull = block->isOptimizeEnabled();
    SArray<unsigned>& taken = m_scratch_characters;
    taken.clear();
    for (unsigned i = 0; i < static_cast<unsigned>(layouter->m_chars.size()); ++i) {
        const STextLayoutedChar& character = layouter->m_chars[i];
        if (!character.m_glyph || (cull && !STextBlock::CheckCharVisible(character, offset, block, target))) {
            continue;
        }
        if (glyphs != nullptr) {
            glyphs->queueGlyph(character.m_glyph);
        }
        taken.append(i);
    }
    if (glyphs != nullptr) {
        glyphs->packPendingGlyphs();
    }

    const STextBlock::Span* const hover = HoverSpan(block);
    const STextBlock::TextRange selected = block->getSelectedRange();
    for (unsigned index : taken) {
        const STextLayoutedChar& character = layouter->m_chars[index];
        const SGlyphData& glyph = *character.m_glyph;
        if (glyph.character == 0 || glyph.character == 9 || glyph.character == 10 || character.m_node == nullptr) {
            continue;
        }
        if (character.m_node->getType() == STextBlock::Node::SpanNode) {
            // A glyph without pixels in a page (a space, or one still waiting when the pages ran out) would
            // become a solid box with no texture.
            if (!glyph.hasBitmap() || glyphs == nullptr) {
                continue;
            }
            const SGlyphAtlas* const page = glyphs->getPage(glyph.pageIndex);
            STexture* const texture = page != nullptr ? page->getTexture() : nullptr;
            const auto* span = static_cast<const STextBlock::Span*>(character.m_node);
            // The layout's x already includes the bearing; the bitmap box starts bitmapOffsetX from it.
            const float x = autoAlignPixel(static_cast<float>(character.m_x + glyph.bitmapOffsetX) + origin.x);
            const float y = autoAlignPixel(static_cast<float>(character.m_y) + origin.y);
            const SRectF destination(x, y, x + glyph.bitmapWidth, y + glyph.bitmapHeight);
            const SRect source(glyph.pageX, glyph.pageY, glyph.pageX + glyph.bitmapWidth,
                               glyph.pageY + glyph.bitmapHeight);
            if (span->getShadowColor() != SColor::Transparent) {
                const SVec3 shadow = span->getShadowOffset();
                const float dx = shadow.x * block->getDpi(), dy = shadow.y * block->getDpi();
                push_texture_quad(texture,
                                  SRectF(destination.left + dx, destination.top + dy, destination.right + dx,
                                         destination.bottom + dy),
                                  origin.z, source, span->getShadowColor().toColorF());
            }
            const SColor color = span == hover ? block->getHlinkHoverColor() : span->getColor();
            push_texture_quad(texture, destination, origin.z, source, color.toColorF());
        } else if (character.m_node->getType() == STextBlock::Node::ImageNode) {
            const auto* node = static_cast<const STextBlock::Image*>(character.m_node);
            SImage* const image = node->getImage();
            // Without a texture the quad would be a solid box.
            if (image == nullptr || image->getTexture() == nullptr) {
                continue;
            }
            const float x = static_cast<float>(character.m_x) + origin.x;
            const float y = static_cast<float>(character.m_y) + origin.y;
            const float width = static_cast<float>(image->getWidth()) * block->getDpi();
            const float height = static_cast<float>(image->getHeight()) * block->getDpi();
            const SRectF destination(autoAlignPixel(x), autoAlignPixel(y), autoAlignPixel(x + width),
                                     autoAlignPixel(y + height));
            // Multiplied as fractions of 255: SColor's own product works on the raw bytes.
            SColorF tint = node->getColor().toColorF();
            if (index >= selected.m_begin && index < selected.m_end) {
                tint = tint * block->getImageSelectedTintColor().toColorF();
            }
            push_texture_quad(image->getTexture(), destination, origin.z, SRect(0, 0, 0, 0), tint);
        }
    }

    m_position_offset = savedOffset;
    m_dpi = savedDpi;
}

} // namespace Orv
