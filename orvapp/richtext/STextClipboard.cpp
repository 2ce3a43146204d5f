#include "orvapp/richtext/STextClipboard.h"

#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/richtext/STextBlock_Serializable.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/SUtf8.h"

#include <cstring>
#include <optional>
#include <string>

namespace Orv {

namespace {

constexpr char16_t CarriageReturn = 13;
constexpr char16_t LineFeed = 10;

// The UTF-16 units of the UTF-8 character at p (before end) into units; its byte count, or 0 when the bytes
// there are ill-formed (*size then holds the bytes of the ill-formed subpart).
size_t DecodeCharacter(const char* p, const char* end, char16_t units[2], size_t* unitCount, uint8_t* size) {
    const char32_t code = SUtf8::Decode(p, end, size);
    if (code == SUtf8::Replacement && !(*size == 3 && std::memcmp(p, "\xEF\xBF\xBD", 3) == 0)) {
        return 0;
    }
    if (code < 0x10000) {
        units[0] = static_cast<char16_t>(code);
        *unitCount = 1;
    } else {
        units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        *unitCount = 2;
    }
    return *size;
}

// The characters of `size` bytes of pasted text that a field takes (see STextClipboard::FilterText) into
// *out; false, leaving *out alone, when that is the text unchanged, as it nearly always is, so that a long
// paste is not copied once more.
bool FilterBytes(const char* text, size_t size, const STextClipboard::Filter& filter, bool multiLine,
                 std::string* out) {
    static constexpr char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD
    const char* const end = text + size;
    const char* p = text;
    // Until a character is left out or replaced nothing is copied; from then on every kept one goes to out.
    bool changed = false;
    const auto take = [&](const char* from, size_t bytes) {
        if (changed) {
            out->append(from, bytes);
        }
    };
    const auto drop = [&](const char* at) {
        if (!changed) {
            changed = true;
            out->clear();
            out->reserve(size);
            out->append(text, static_cast<size_t>(at - text));
        }
    };
    while (p < end) {
        const auto byte = static_cast<uint8_t>(*p);
        if (byte < 0x80) {
            // Plain ASCII, the bulk of most pastes, without decoding.
            const char16_t unit = byte;
            if (STextClipboard::Accepts(&unit, 1, filter, multiLine)) {
                take(p, 1);
            } else {
                drop(p);
            }
            ++p;
            continue;
        }
        char16_t units[2] = {0, 0};
        size_t count = 0;
        uint8_t taken = 0;
        const size_t bytes = DecodeCharacter(p, end, units, &count, &taken);
        if (bytes == 0) {
            // Outside text that is not well-formed UTF-8 (an encoded surrogate, an overlong form, a stray
            // byte) never reaches the block: each ill-formed part reads as U+FFFD.
            drop(p);
            units[0] = 0xFFFD;
            if (STextClipboard::Accepts(units, 1, filter, multiLine)) {
                out->append(Replacement, 3);
            }
            p += taken;
            continue;
        }
        if (STextClipboard::Accepts(units, count, filter, multiLine)) {
            take(p, bytes);
        } else {
            drop(p);
        }
        p += bytes;
    }
    return changed;
}

using Node = STextBlock::Node;
using Paragraph = STextBlock::Paragraph;
using Span = STextBlock::Span;
using Image = STextBlock::Image;

void DestroyParagraphs(SArray<Paragraph*>& paragraphs) {
    for (Paragraph* paragraph : paragraphs) {
        Paragraph::destroy(paragraph);
    }
    paragraphs.clear();
}

// Edit blocks copy, cut and paste through this class from the moment the library is loaded.
const bool s_installed = [] {
    STextEditBlock::SetClipboardOperations(STextClipboard::Operations());
    return true;
}();

} // namespace

STextEditBlock::ClipboardOperations STextClipboard::Operations() {
    STextEditBlock::ClipboardOperations operations;
    operations.copy = &STextClipboard::copy;
    operations.cut = &STextClipboard::cut;
    operations.paste = &STextClipboard::paste;
    return operations;
}

void STextClipboard::copy(STextEditBlock& block) {
    if (block.getMaskChar() != 0) {
        return; // a password field gives nothing away
    }
    const CopyData data = copyRange(block, block.m_selected_begin, block.m_selected_end);
    WriteClipboard(data.m_text, data.m_xml);
}

void STextClipboard::cut(STextEditBlock& block) {
    if (block.m_read_only != 0) {
        return;
    }
    copy(block);
    const uint32_t begin = block.m_selected_begin;
    if (begin == block.m_selected_end) {
        return;
    }
    block.removeRange(begin, block.m_selected_end);
    block.m_caret = begin;
    block.setSelectedRange(begin, begin);
    block.relayout();
    block.invalidate();
}

void STextClipboard::paste(STextEditBlock& block) {
    if (block.m_read_only != 0) {
        return;
    }
    const uint32_t begin = block.m_selected_begin;
    if (begin != block.m_selected_end) {
        block.removeRange(begin, block.m_selected_end);
        block.m_caret = begin;
        block.setSelectedRange(begin, begin);
    }
    // Positions of a fresh layout, with the caret inside the text, as typing has them.
    block.relayout();
    if (block.m_caret > block.lastPosition()) {
        block.m_caret = block.lastPosition();
    }

    U8String xml;
    if (block.m_rich_edit != 0 && ReadRichBlock(&xml)) {
        pasteXML(block, xml, block.m_caret);
    } else if (std::optional<std::string> text = PlatformClipboard::Get().readText()) {
        // The text as the clipboard gave it, up to a zero byte, goes into the block with as few copies as
        // it can: a paste may be many megabytes.
        const size_t size = std::strlen(text->c_str());
        std::string filtered;
        const bool changed = FilterBytes(text->data(), size, block.m_filter, block.m_multi_line != 0, &filtered);
        U8String accepted(changed ? filtered.c_str() : text->c_str());
        text.reset();
        filtered = std::string();
        if (!accepted.empty() && block.insertText(accepted, block.m_caret)) {
            block.m_caret += accepted.len();
        }
    }
    block.clean();
    block.relayout();
    block.invalidate();
}

STextClipboard::CopyData STextClipboard::copyRange(STextEditBlock& block, uint32_t begin, uint32_t end) {
    SArray<Paragraph*> copied;
    Paragraph* current = nullptr;
    const Paragraph* source = nullptr;
    for (const STextEditBlock::RangeInfo& record : block.getRangeInfos(begin, end)) {
        const Node* node = record.m_node;
        if (node == nullptr) {
            continue; // a paragraph break: the next node starts the next paragraph
        }
        if (current == nullptr || node->m_paragraph != source) {
            source = node->m_paragraph;
            current = Paragraph::Create();
            if (source != nullptr) {
                current->setAlign(source->getAlign());
            }
            copied.append(current);
        }
        if (node->m_type == Node::SpanNode) {
            const auto* span = static_cast<const Span*>(node);
            const uint32_t length = span->getTextRef().len();
            if (record.m_begin == 0 && record.m_end == length) {
                current->addNode(Span::CopyCreate(span));
            } else {
                current->addNode(Span::Create(span->getTextRef().substring(record.m_begin, record.m_end), span));
            }
        } else if (node->m_type == Node::ImageNode) {
            current->addNode(Image::CopyCreate(static_cast<const Image*>(node)));
        }
    }

    CopyData data;
    for (const Paragraph* paragraph : copied) {
        for (const Node* node : paragraph->getNodes()) {
            if (node->m_type == Node::SpanNode) {
                data.m_text.append(static_cast<const Span*>(node)->getTextRef());
            }
        }
    }
    // Reversed: the paste inserts every node at one place, which turns the order back.
    data.m_xml = STextBlock_Serializable(&copied, nullptr).serialize(true);
    DestroyParagraphs(copied);
    return data;
}

void STextClipboard::pasteXML(STextEditBlock& block, const U8String& xml, uint32_t position) {
    SArray<Paragraph*> pasted;
    SException error;
    if (!STextBlock_Serializable(&pasted, nullptr).deserialize(xml, &error)) {
        SConsole::Get()->log(U8String::Format("STextClipboard: the rich text on the clipboard does not read: %s",
                                              error.message() != nullptr ? error.message() : ""),
                             ELogType::Warning);
        return;
    }
    // The field's rules hold for rich text as for plain text (a digits-only or single-line field).
    FilterParagraphs(pasted, block.m_filter, block.m_multi_line != 0);

    if (block.getParagraphsRef().empty()) {
        Paragraph* paragraph = Paragraph::Create();
        block.addParagraph(paragraph);
        paragraph->addNode(Span::Create(U8String()));
    }
    block.splitNode(position);
    block.relayout();

    // Where the nodes go: before the node that begins at the position, or after the last node of the
    // paragraph that a break or the end of the text closes.
    const SArray<STextLayoutedChar>& chars = block.getLayouter()->m_chars;
    const uint32_t n = static_cast<uint32_t>(chars.size());
    if (position >= n) {
        position = n > 0 ? n - 1 : 0;
    }
    Node* node = n > 0 ? chars[position].m_node : nullptr;
    Paragraph* target = nullptr;
    uint32_t index = 0;
    if (node != nullptr && node->m_paragraph != nullptr) {
        target = node->m_paragraph;
        index = node->getId();
        Node* previous = node->getPreviousNode();
        if (chars[position].offsetInNode(static_cast<int32_t>(position)) == -1 && previous != nullptr &&
            previous->m_paragraph != nullptr) {
            target = previous->m_paragraph;
            index = previous->getId() + 1;
        } else if (position + 1 == n) {
            index = node->getId() + 1;
        }
    } else {
        target = block.getParagraphsRef()[static_cast<unsigned>(block.getParagraphsRef().size() - 1)];
        index = static_cast<uint32_t>(target->getNodes().size());
    }

    uint32_t count = 0;
    for (const Paragraph* paragraph : pasted) {
        for (const Node* source : paragraph->getNodes()) {
            if (source->m_type == Node::SpanNode) {
                const auto* span = static_cast<const Span*>(source);
                target->insertNode(index, Span::CopyCreate(span));
                count += span->getTextRef().len();
            } else if (source->m_type == Node::ImageNode) {
                const auto* image = static_cast<const Image*>(source);
                target->insertNode(index, Image::CopyCreate(image));
                // An image that did not load has no character: clean drops it.
                count += image->getImage() != nullptr ? 1 : 0;
            }
        }
    }
    DestroyParagraphs(pasted);
    block.m_caret = position + count;
}

std::vector<uint8_t> STextClipboard::EncodeBlock(const U8String& xml) {
    const uint32_t n = xml.size(); // the XML's bytes and its terminating zero
    std::vector<uint8_t> block(HeaderSize + n);
    std::memcpy(block.data(), Tag, TagSize);
    for (size_t i = 0; i < 4; ++i) {
        block[TagSize + i] = static_cast<uint8_t>(n >> (8 * i));
    }
    std::memcpy(block.data() + HeaderSize, xml.data(), n);
    return block;
}

bool STextClipboard::DecodeBlock(const uint8_t* data, size_t size, U8String* xml) {
    if (data == nullptr || size < HeaderSize || std::memcmp(data, Tag, TagSize) != 0) {
        return false;
    }
    const uint32_t n = static_cast<uint32_t>(data[TagSize]) | (static_cast<uint32_t>(data[TagSize + 1]) << 8) |
                       (static_cast<uint32_t>(data[TagSize + 2]) << 16) |
                       (static_cast<uint32_t>(data[TagSize + 3]) << 24);
    // The length counts the terminator, so 0 is no length; it must fit in what was received.
    if (n == 0 || n > size - HeaderSize) {
        return false;
    }
    const char* text = reinterpret_cast<const char*>(data + HeaderSize);
    const void* zero = std::memchr(text, 0, n);
    const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : n;
    *xml = U8String(std::string(text, length).c_str());
    return true;
}

bool STextClipboard::WriteClipboard(const U8String& text, const U8String& xml) {
    // Text placed by code may hold bytes that are not UTF-8; other programs get well-formed text only.
    const U8String validXml(SUtf8::MakeValid(xml.data(), xml.size() - 1).c_str());
    return PlatformClipboard::Get().write(SUtf8::MakeValid(text.data(), text.size() - 1),
                                          {{FormatName, EncodeBlock(validXml)}});
}

STextClipboard::ClipboardContent STextClipboard::ReadClipboard(bool plainOnly) {
    ClipboardContent content;
    if (!plainOnly && ReadRichBlock(&content.m_text)) {
        content.m_kind = RichXml;
        return content;
    }
    if (const std::optional<std::string> text = PlatformClipboard::Get().readText()) {
        content.m_kind = PlainText;
        content.m_text = U8String(text->c_str());
    }
    return content;
}

bool STextClipboard::ReadRichBlock(U8String* xml) {
    const std::optional<std::vector<uint8_t>> block = PlatformClipboard::Get().readFormat(FormatName);
    if (!block) {
        return false;
    }
    if (DecodeBlock(block->data(), block->size(), xml)) {
        return true;
    }
    // Another program's block under our name, or a damaged one: the plain text still serves.
    SConsole::Get()->log("STextClipboard: the clipboard's rich text block is not ours; pasting its text",
                         ELogType::Warning);
    return false;
}

bool STextClipboard::Accepts(const char16_t* units, size_t count, const Filter& filter, bool multiLine) {
    if (count == 1 && (units[0] == CarriageReturn || (units[0] == LineFeed && !multiLine))) {
        return false;
    }
    if (filter) {
        for (size_t i = 0; i < count; ++i) {
            if (!filter(units[i])) {
                return false;
            }
        }
    }
    return true;
}

U8String STextClipboard::FilterText(const U8String& text, const Filter& filter, bool multiLine) {
    std::string filtered;
    if (!FilterBytes(text.data(), text.size() - 1, filter, multiLine, &filtered)) {
        return text;
    }
    return U8String(filtered.c_str());
}

void STextClipboard::FilterParagraphs(SArray<STextBlock::Paragraph*>& paragraphs, const Filter& filter,
                                      bool multiLine) {
    for (STextBlock::Paragraph* paragraph : paragraphs) {
        for (STextBlock::Node* node : paragraph->getNodesRef()) {
            if (node->getType() != STextBlock::Node::SpanNode) {
                continue;
            }
            auto* span = static_cast<STextBlock::Span*>(node);
            const U8String filtered = FilterText(span->getTextRef(), filter, multiLine);
            if (filtered != span->getTextRef()) {
                span->setText(filtered);
            }
        }
    }
}

} // namespace Orv
