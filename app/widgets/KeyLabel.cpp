/*
 * Builds a text block holding one paragraph with one span of the given text and colour, gives it a
 * fixed box and lays it out once before handing ownership to the caller.
 */
#include "app/widgets/KeyLabel.h"

#include "orvapp/richtext/STextBlock.h"
#include "orvcore/math/SColor.h"
#include "orvcore/string/U8String.h"

namespace Qvk {

std::unique_ptr<Orv::STextBlock> MakeKeyLabel(const Orv::U8String& text, const Orv::SColor& color) {
    auto block = std::make_unique<Orv::STextBlock>();
    Orv::STextBlock::Paragraph* paragraph = Orv::STextBlock::Paragraph::Create();
    Orv::STextBlock::Span* span = Orv::STextBlock::Span::Create(text);
    span->setSize(8);
    span->setColor(color);
    paragraph->addNode(span);
    block->addParagraph(paragraph);
    block->setSize(Orv::SSize(400, 200));
    block->relayout();
    return block;
}

} // namespace Qvk
