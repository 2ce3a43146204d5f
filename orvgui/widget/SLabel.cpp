/*
 * Implements the label widget: the text set on it stays in m_text, while a text block of one
 * paragraph holding one span keeps the copy that is laid out and drawn. Each measure and arrange
 * first calls updateInfo, which pushes the whole text, the style's colours, font size, alignment
 * and wrapping, and the arranged pixel size into the block. Arrange may then shorten the span's
 * text to fit the width, and paint draws the block at the padding and vertical-alignment offset.
 * Because updateInfo puts the whole text back every time, shortening always starts from the text
 * as set, never from an earlier shortened copy.
 */
#include "orvgui/widget/SLabel.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SLabel_Style.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Orv {

// Makes m_text a reflected field of SLabel, whose reflected base is SWidget.
ORV_REFLECT_CLASS(SLabel, SWidget);
ORV_REFLECT_FIELDS(SLabel) {
    ORV_FIELD(m_text, 0, "visual", "text");
}

namespace {

const char* const kDefaultText = "Label";
// The mark put where the ellipsis rules cut text; it is also the whole shown text when nothing
// else fits.
const char* const kEllipsis = "..";

} // namespace

SLabel::ConstructArgs::ConstructArgs() : m_text(kDefaultText) {
    style = SStyleAdaper(new SLabel_Style());
}

// The block's structure is built only here; the code below rewrites only the span's text and
// attributes, and getSpan relies on finding the span at paragraph 0, node 0.
SLabel::SLabel() : m_text(kDefaultText), m_text_block(std::make_unique<STextBlock>()) {
    STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
    paragraph->addNode(STextBlock::Span::Create(m_text));
    m_text_block->addParagraph(paragraph);
}

SLabel::ConstructArgs SLabel::MakeConstructArgs() {
    return ConstructArgs();
}

SLabel::~SLabel() = default;

// Setting the same text again returns early, so it asks for no layout or repaint.
void SLabel::setText(const U8String& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

SLabel_Style* SLabel::getStyle() const {
    return dynamic_cast<SLabel_Style*>(getStyleRaw());
}

SLabel_Style* SLabel::getState(const U8String& name) {
    return dynamic_cast<SLabel_Style*>(getStateRaw(name));
}

SStyle* SLabel::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SLabel_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SLabel_Style>(source);
}

SAbstractConstructArgs* SLabel::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SLabel::onConstruct(SAbstractConstructArgs* args) {
    SWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_text = own->m_text;
    }
}

// Null when the block has no first paragraph, the paragraph has no first node, or that node is not
// a span; every caller then does nothing.
STextBlock::Span* SLabel::getSpan() const {
    const STextBlock::Paragraph* paragraph = m_text_block->getParagraph(0);
    STextBlock::Node* node = paragraph != nullptr ? paragraph->getNode(0) : nullptr;
    return node != nullptr && node->getType() == STextBlock::Node::SpanNode ? static_cast<STextBlock::Span*>(node)
                                                                            : nullptr;
}

// The larger of the shadow offset's two components in absolute value, plus one unit: an offset of
// (2, -3) gives 4. Without a style, 0.
float SLabel::getPaintOverhang() const {
    const SLabel_Style* style = getStyle();
    if (style == nullptr) {
        return 0.0f;
    }
    const SVec2 offset = style->getShadowOffset();
    return std::max(std::fabs(offset.x), std::fabs(offset.y)) + 1.0f;
}

void SLabel::applyColors() {
    const SLabel_Style* style = getStyle();
    STextBlock::Span* span = getSpan();
    if (style == nullptr || span == nullptr) {
        return;
    }
    span->setColor(SColorChart::DeRef(style->getColor()).toColor());
    const SVec2 offset = style->getShadowOffset();
    span->setShadow(SColorChart::DeRef(style->getShadow()).toColor(), SVec3(offset.x, offset.y, 0.0f));
}

void SLabel::updateInfo() {
    const SLabel_Style* style = getStyle();
    STextBlock::Span* span = getSpan();
    if (style == nullptr || span == nullptr) {
        return;
    }
    span->setText(m_text);
    applyColors();
    span->setSize(style->getFontSize());
    // Any horizontal alignment other than Center or Right lays out left-aligned.
    ETextAlign align = ETextAlign::Left;
    if (style->getTextHAlign() == ETextHAlign::Center) {
        align = ETextAlign::Center;
    } else if (style->getTextHAlign() == ETextHAlign::Right) {
        align = ETextAlign::Right;
    }
    m_text_block->getParagraph(0)->setAlign(align);
    m_text_block->setAutoWarp(style->getAutoWarp());
    // The arranged size in layout units times the layout scale gives whole pixels, truncated
    // toward zero: 100.6 by 20 units at scale 1.5 gives 150 by 30 pixels.
    const float scale = getGeometry().getLayoutScale();
    const SVec2 pixels = getGeometry().getSize() * SVec2(scale);
    m_text_block->setSize(SSize(static_cast<int32_t>(pixels.x), static_cast<int32_t>(pixels.y)));
    m_text_block->setDpi(scale);
    m_text_block->check_relayout();
}

// Divides by the scale only when it is positive; a zero or negative scale leaves the width in
// pixels.
float SLabel::textWidth() const {
    const float scale = getGeometry().getLayoutScale();
    const float pixels = static_cast<float>(m_text_block->getBound().width);
    return scale > 0.0f ? pixels / scale : pixels;
}

// The bound comes from the block laid out at the current geometry, so a wrapping label's height
// follows the width it had when measured.
SVec2 SLabel::onMeasure(SArray<SWidget*>&) {
    updateInfo();
    const float scale = getGeometry().getLayoutScale();
    const SSize bound = m_text_block->getBound();
    const SVec2 pixels(static_cast<float>(bound.width), static_cast<float>(bound.height));
    return scale > 0.0f ? pixels / SVec2(scale) : pixels;
}

void SLabel::onArrange(SArray<SWidget*>&) {
    updateInfo();
    const SLabel_Style* style = getStyle();
    STextBlock::Span* span = getSpan();
    if (style == nullptr || span == nullptr) {
        return;
    }
    const ETextOverflow overflow = style->getTextOverflow();
    const float width = getGeometry().getSize().x;
    // Nothing is shortened when the rule is Clip, when the text wraps, or when the whole text
    // already fits. Written as !(a > b), the test also counts a NaN width as fitting.
    if (overflow == ETextOverflow::Clip || style->getAutoWarp() || !(textWidth() > width)) {
        return;
    }
    // One character less per pass, laid out again each time, until the text fits or nothing is left.
    // Characters, never bytes: substring counts code points.
    const U8String ellipsis(kEllipsis);
    // At most len + 1 passes. With Ellipsis, pass n shows the first n characters and "..": "Hello"
    // is tried as "Hello..", "Hell..", "Hel.." and so on, down to ".." alone. Any other rule
    // removes the character at index length / 2 of what is shown: "abcdef" becomes "abcef", then
    // "abef".
    for (int64_t n = m_text.len(); n >= 0; --n) {
        if (overflow == ETextOverflow::Ellipsis) {
            span->setText(m_text.substring(0, static_cast<uint32_t>(n)) + ellipsis);
        } else {
            const U8String shown = span->getText();
            const uint32_t length = shown.len();
            // A shown text of fewer than two characters is replaced by "..".
            if (length < 2) {
                span->setText(ellipsis);
            } else {
                span->setText(shown.substring(0, length / 2) + shown.substring(length / 2 + 1, length));
            }
        }
        // Laid out again after every change, so that textWidth measures the text just set.
        m_text_block->relayout();
        if (!(textWidth() > width)) {
            break;
        }
    }
    if (overflow == ETextOverflow::CenterEllipsis) {
        // The gap closed in the middle is marked with "..", without measuring again.
        const U8String shown = span->getText();
        const uint32_t length = shown.len();
        // "abef" becomes "ab" + ".." + "f": the character at index length / 2 gives way to the
        // mark.
        if (length > 1) {
            span->setText(shown.substring(0, length / 2) + ellipsis + shown.substring(length / 2 + 1, length));
            m_text_block->relayout();
        }
    }
}

bool SLabel::isAfterMeasure() {
    const SLabel_Style* style = getStyle();
    return style != nullptr && style->getAutoWarp();
}

bool SLabel::isTopNeedMeasure() {
    return true;
}

// Alignment uses the measured desired height, not that of a shortened copy.
SVec2 SLabel::getOffset() {
    const SLabel_Style* style = getStyle();
    if (style == nullptr) {
        return SVec2(0.0f, 0.0f);
    }
    const SRectF padding = style->getPadding();
    const float height = getGeometry().getSize().y;
    const float desired = getDesiredSize().y;
    float term = 0.0f;
    // Center puts the text midway: a box 30 high with a desired height of 20 gives 5, and Bottom
    // gives 10.
    if (style->getTextVAlign() == ETextVAlign::Center) {
        term = height * 0.5f - desired * 0.5f;
    } else if (style->getTextVAlign() == ETextVAlign::Bottom) {
        term = height - desired;
    }
    // Text taller than the box starts at the top.
    return SVec2(padding.left, padding.top + std::max(term, 0.0f));
}

void SLabel::onPaint(SGraphics* graphics) {
    if (graphics == nullptr) {
        return;
    }
    // Colours go on the span again, so that a colour change shows without a new layout.
    applyColors();
    const SVec2 offset = getOffset();
    graphics->drawTextBlock(m_text_block.get(), SVec3(offset.x, offset.y, 0.0f), true);
}

} // namespace Orv
