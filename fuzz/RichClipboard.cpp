// Feeds arbitrary bytes to the rich text clipboard reader, as another program could put them under the
// block's target, and pastes what it accepts the way a single-line field with a filter does: the block is read
// within the bytes given, its XML is parsed into paragraphs, and every pasted span passes the field's rules.
#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextBlock_Serializable.h"
#include "orvapp/richtext/STextClipboard.h"
#include "orvcore/error/SException.h"

#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>

namespace {

using Orv::STextBlock;
using Orv::STextClipboard;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
