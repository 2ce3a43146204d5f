// Feeds arbitrary bytes to the rich text clipboard reader, as another program could put them under the
// block's target: the block is read within the bytes given and written again the same. Then the bytes are
// pasted into a single-line field that takes no digits: whatever arrives (rich or the plain-text fallback)
// obeys the field's rules, and the caret stays inside the text.
#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextBlock_Serializable.h"
#include "orvapp/richtext/STextClipboard.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvcore/error/SException.h"
#include "tests/support/FixedGlyphSource.h"

#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>

namespace {

using Orv::STextBlock;
using Orv::STextClipboard;

bool FieldTakes(char16_t c) {
    return c < u'0' || c > u'9';
}

void PasteIntoField(const uint8_t* data, size_t size) {
    Orv::PlatformClipboard::Get().write("plain 1\r\n2", {{STextClipboard::FormatName, {data, data + size}}});
    TestSupport::FixedGlyphSource glyphs;
    Orv::STextEditBlock field;
    field.getLayouter()->setGlyphSource(&glyphs);
    field.setReadOnly(false);
    field.setMultiLine(false);
    field.setFilter(&FieldTakes);
    STextBlock::Paragraph* paragraph = STextBlock::Paragraph::Create();
    field.addParagraph(paragraph);
    paragraph->addNode(STextBlock::Span::Create(Orv::U8String("field")));
    field.relayout();
    field.setCaretPosition(2);
    field.setSelectedRange(2, 2);
    field.paste();
    for (STextBlock::Paragraph* paragraph : field.getParagraphsRef()) {
        for (STextBlock::Node* node : paragraph->getNodes()) {
            if (node->getType() == STextBlock::Node::SpanNode) {
                const char* text = static_cast<STextBlock::Span*>(node)->getTextRef().data();
                FuzzSupport::Check(std::strpbrk(text, "\r\n0123456789") == nullptr);
            }
        }
    }
    FuzzSupport::Check(field.getCaretPosition() < static_cast<uint32_t>(field.getLayouter()->m_chars.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PasteIntoField(data, size);
    Orv::U8String xml;
    if (!STextClipboard::DecodeBlock(data, size, &xml)) {
        return 0;
    }
    // What was accepted lies inside the bytes given, and writing it again gives a block that reads the same.
    FuzzSupport::Check(size >= STextClipboard::HeaderSize && xml.size() <= size - STextClipboard::HeaderSize + 1);
    const std::vector<uint8_t> again = STextClipboard::EncodeBlock(xml);
    Orv::U8String back;
    FuzzSupport::Check(STextClipboard::DecodeBlock(again.data(), again.size(), &back) && back == xml);

    Orv::SArray<STextBlock::Paragraph*> paragraphs;
    Orv::STextBlock_Serializable reader(&paragraphs, nullptr);
    Orv::SException error;
    if (reader.deserialize(xml, &error)) {
        const STextClipboard::Filter noDigits = [](char16_t c) { return c < u'0' || c > u'9'; };
        STextClipboard::FilterParagraphs(paragraphs, noDigits, false);
        for (STextBlock::Paragraph* paragraph : paragraphs) {
            for (STextBlock::Node* node : paragraph->getNodes()) {
                if (node->getType() == STextBlock::Node::SpanNode) {
                    const char* text = static_cast<STextBlock::Span*>(node)->getTextRef().data();
                    FuzzSupport::Check(std::strpbrk(text, "\r\n0123456789") == nullptr);
                }
            }
        }
    }
    for (STextBlock::Paragraph* paragraph : paragraphs) {
        STextBlock::Paragraph::destroy(paragraph);
    }
    return 0;
}
