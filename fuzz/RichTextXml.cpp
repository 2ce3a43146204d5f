// Feeds arbitrary bytes to the rich text XML reader, which also lays the block out. Whatever it reads must
// be written as XML that reads again, and from the second reading on into the same paragraphs, nodes,
// texts and styles.
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "tests/support/FixedGlyphSource.h"

#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using Orv::STextBlock;

// Equal, or both NaN, or (with a tolerance) within it relative to the size.
bool SameFloat(float a, float b, float tolerance = 0.0f) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return a == b || std::fabs(a - b) <= tolerance * (1.0f + std::fabs(b));
}

bool SameStyle(const STextBlock::TextStyle& a, const STextBlock::TextStyle& b) {
    // Line spacings are written with 8 significant digits, so they may move in the last one.
    return a.m_size == b.m_size && a.m_color == b.m_color && a.m_font == b.m_font && a.m_weight == b.m_weight &&
           a.m_italic == b.m_italic && a.m_underline == b.m_underline && a.m_background_color == b.m_background_color &&
           a.m_shadow_color == b.m_shadow_color && SameFloat(a.m_shadow_offset.x, b.m_shadow_offset.x) &&
           SameFloat(a.m_shadow_offset.y, b.m_shadow_offset.y) && SameFloat(a.m_shadow_offset.z, b.m_shadow_offset.z) &&
           SameFloat(a.m_line_spacing, b.m_line_spacing, 1e-6f);
}

bool SameContent(const STextBlock& a, const STextBlock& b) {
    const auto& first = a.getParagraphsRef();
    const auto& second = b.getParagraphsRef();
    if (first.size() != second.size()) {
        return false;
    }
    for (int p = 0; p < first.size(); ++p) {
        const STextBlock::Paragraph* x = first[static_cast<unsigned>(p)];
        const STextBlock::Paragraph* y = second[static_cast<unsigned>(p)];
        if (x->getAlign() != y->getAlign() || x->getNodes().size() != y->getNodes().size()) {
            return false;
        }
        for (uint32_t n = 0; n < static_cast<uint32_t>(x->getNodes().size()); ++n) {
            const STextBlock::Node* u = x->getNode(n);
            const STextBlock::Node* v = y->getNode(n);
            if (u->getType() != v->getType()) {
                return false;
            }
            if (u->getType() == STextBlock::Node::SpanNode) {
                const auto* s = static_cast<const STextBlock::Span*>(u);
                const auto* t = static_cast<const STextBlock::Span*>(v);
                if (s->getText() != t->getText() || s->getHRef() != t->getHRef() ||
                    s->isHyperlink() != t->isHyperlink() || !SameStyle(s->getStyle(), t->getStyle())) {
                    return false;
                }
            } else if (u->getType() == STextBlock::Node::ImageNode) {
                const auto* s = static_cast<const STextBlock::Image*>(u);
                const auto* t = static_cast<const STextBlock::Image*>(v);
                if (s->getSource() != t->getSource() || s->getColor() != t->getColor()) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestSupport::FixedGlyphSource glyphs;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    STextBlock block;
    block.getLayouter()->setGlyphSource(&glyphs);
    block.setAutoWarp(size % 2 == 0);
    if (!block.deserialize(Orv::U8String(bytes.c_str()))) {
        FuzzSupport::Check(block.getParagraphsRef().empty());
        return 0;
    }
    FuzzSupport::Check(block.getLayouter()->m_chars.size() >= 1);

    // Writing settles the text forms of values (colours, offsets) once; from then on a reading gives what
    // was written.
    STextBlock again;
    again.getLayouter()->setGlyphSource(&glyphs);
    FuzzSupport::Check(again.deserialize(block.serialize()));
    FuzzSupport::Check(again.getParagraphsRef().size() == block.getParagraphsRef().size());
    STextBlock third;
    third.getLayouter()->setGlyphSource(&glyphs);
    FuzzSupport::Check(third.deserialize(again.serialize()));
    FuzzSupport::Check(SameContent(again, third));
    return 0;
}
