/*
 * Implements the plain-text edit on top of SAbstractTextEdit by keeping all text in one span of
 * the block's first paragraph, which getSpan creates on demand. Measure and arrange call
 * updateInfo to push the style's colour and font size into that span and the block. Painting
 * overlays a separate hint block while the span is empty. Enter or a focus loss reports the text
 * through m_text_confirmed.
 */
#include "orvgui/controls/STextEditBox.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/STextEditBox_Style.h"
#include "orvgui/widget/SKeyboardEvent.h"

#include <tinyxml2.h>

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(STextEditBox, SAbstractTextEdit);
ORV_REFLECT_FIELDS(STextEditBox) {
    ORV_FIELD(m_hint_text, 0, "", "hint-text");
}

STextEditBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new STextEditBox_Style());
}

STextEditBox::STextEditBox() {
    // Rich editing is turned off before getSpan builds the paragraph and span, so the block starts
    // with the single span every other method expects.
    m_text_block->setRichEdit(false);
    getSpan();
}

STextEditBox::ConstructArgs STextEditBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

STextEditBox::~STextEditBox() = default;

STextEditBox_Style* STextEditBox::getStyle() const {
    return dynamic_cast<STextEditBox_Style*>(getStyleRaw());
}

STextEditBox_Style* STextEditBox::getState(const U8String& name) {
    return dynamic_cast<STextEditBox_Style*>(getStateRaw(name));
}

SStyle* STextEditBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const STextEditBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<STextEditBox_Style>(source);
}

SAbstractConstructArgs* STextEditBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

STextBlock::Span* STextEditBox::getSpan() {
    // Creates only what is missing: an existing paragraph is reused, and relayout is marked only
    // when a new span was added.
    STextBlock::Paragraph* paragraph = m_text_block->getParagraph(0);
    if (paragraph == nullptr) {
        paragraph = STextBlock::Paragraph::Create();
        m_text_block->addParagraph(paragraph);
    }
    STextBlock::Node* node = paragraph->getNode(0);
    if (node == nullptr) {
        node = STextBlock::Span::Create(U8String(""));
        paragraph->addNode(node);
        m_text_block->markRelayout();
    }
    assert(node->getType() == STextBlock::Node::SpanNode && "a text edit box holds only its one span");
    return static_cast<STextBlock::Span*>(node);
}

void STextEditBox::setText(const U8String& text) {
    getSpan()->setText(text);
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
    m_text_block->relayout();
    m_text_block->unselectAll();
}

U8String STextEditBox::getText() const {
    // getSpan may add the paragraph or span, hence the const_cast; the text is returned by value.
    return const_cast<STextEditBox*>(this)->getSpan()->getText();
}

uint32_t STextEditBox::getCaretPosition() const {
    return m_text_block->getCaretPosition();
}

void STextEditBox::setCaretPosition(uint32_t position) {
    collapseCaret(position);
}

void STextEditBox::setMaskChar(char16_t mask) {
    m_text_block->setMaskChar(mask);
    m_text_block->relayout();
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
}

void STextEditBox::onConstruct(SAbstractConstructArgs* args) {
    SAbstractTextEdit::onConstruct(args);
    // Arguments of another class leave hint, delegate, text and mask as they were; the block is
    // laid out again either way.
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_hint_text = own->m_hint_text;
        m_text_confirmed = own->m_text_confirmed;
        getSpan()->setText(own->m_text);
        m_text_block->setMaskChar(own->m_mask_char);
    }
    m_text_block->relayout();
}

void STextEditBox::updateInfo() {
    const STextEditBox_Style* style = getStyle();
    if (style == nullptr) {
        return;
    }
    STextBlock::Span* span = getSpan();
    // The colour is resolved through the colour chart on every call, so a chart reference in the
    // style picks up the chart's colour at each layout pass; the font size also serves as the
    // block's minimum font size.
    span->setColor(SColorChart::DeRef(style->getColor()).toColor());
    span->setSize(style->getFontSize());
    m_text_block->setMinimumFontSize(style->getFontSize());
    m_text_block->setMultiLine(style->getMultiLine());
    fitTextBlock(*style);
}

SVec2 STextEditBox::onMeasure(SArray<SWidget*>& children) {
    // Runs before the base measurement so the measured size reflects the style's font size and
    // multi-line setting.
    updateInfo();
    return SAbstractTextEdit::onMeasure(children);
}

void STextEditBox::onArrange(SArray<SWidget*>&) {
    const STextBlock::Paragraph* paragraph = m_text_block->getParagraph(0);
    // More than one node means text outside the one span the edit works on; it is only logged, on
    // each arrange, and layout goes on.
    if (paragraph != nullptr && paragraph->getNodes().size() > 1) {
        SConsole::Get()->log(U8String("STextEditBox::onArrange m_text_block->getParagraph(0)->getNodes().size() > 1?"),
                             ELogType::Warning);
    }
    updateInfo();
}

void STextEditBox::onPaint(SGraphics* graphics) {
    SAbstractTextEdit::onPaint(graphics);
    const STextEditBox_Style* style = getStyle();
    if (graphics == nullptr || style == nullptr || m_hint_text.len() == 0) {
        return;
    }
    STextBlock::Span* span = getSpan();
    // The hint appears only while the span is empty and the hint text is not, and only after the
    // edit itself has painted.
    if (span->getTextRef().len() != 0) {
        return;
    }
    // A fresh block is built on each paint, copying the span's style and the edit block's size and
    // layout scale so the hint wraps and scales like the text; it is drawn at the same offset in
    // the hint colour.
    STextBlock hint;
    STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
    STextBlock::Span* hintSpan = STextBlock::Span::Create(m_hint_text);
    hintSpan->Style(span->getStyle());
    hintSpan->Color(SColorChart::DeRef(style->getHintTextColor()).toColor());
    paragraph->addNode(hintSpan);
    hint.addParagraph(paragraph);
    hint.setDpi(getGeometry().getLayoutScale());
    hint.setSize(m_text_block->getSize());
    hint.relayout();
    const SVec2 offset = getOffset();
    graphics->drawTextBlock(&hint, SVec3(offset.x, offset.y, 0.0f), true);
}

SEventReply STextEditBox::onKeyDown(const SKeyboardEvent& event) {
    SAbstractTextEdit::onKeyDown(event);
    // The base handles the key first, so on Enter the delegate sees the text after the base's
    // edit; every Enter fires it, and the reply is marked handled whatever the key.
    if (event.m_key == SKey::Enter) {
        FireDelegate(m_text_confirmed, getText());
    }
    SEventReply reply;
    reply.m_handled = true;
    return reply;
}

void STextEditBox::onLostDescendantFocus() {
    SAbstractTextEdit::onLostDescendantFocus();
    // Fires even when the text is unchanged since the last report.
    FireDelegate(m_text_confirmed, getText());
}

bool STextEditBox::onProcessXMLChildren(tinyxml2::XMLElement* element) {
    const char* text = element != nullptr ? element->GetText() : nullptr;
    // Returns true for every element, after replacing the text.
    setText(U8String(text));
    return true;
}

} // namespace Orv
