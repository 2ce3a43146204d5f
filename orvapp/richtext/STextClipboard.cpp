#include "orvapp/richtext/STextClipboard.h"

#include "orvapp/platform/PlatformClipboard.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/SEncoding.h"

#include <cstring>
#include <string>

namespace Orv {

namespace {

constexpr char16_t CarriageReturn = 13;
constexpr char16_t LineFeed = 10;

// The UTF-16 units of the UTF-8 character at p (before end) into units; its byte count, or 0 when the bytes
// there are no UTF-8 character (one byte is then skipped).
size_t DecodeCharacter(const char* p, const char* end, char16_t units[2], size_t* unitCount) {
    const uint8_t size = SEncoding::U8CharSize(p, end);
    if (size == 0 || size > 4) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    if (size < 4) {
        uint8_t used = size;
        SEncoding::U8CharToU16Char(p, &used, &units[0]);
        *unitCount = 1;
        return size;
    }
    const uint32_t code =
        ((bytes[0] & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) | ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3Fu);
    if (code < 0x10000 || code > 0x10FFFF) {
        return 0;
    }
    units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    *unitCount = 2;
    return size;
}

} // namespace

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

bool STextClipboard::Write(const U8String& text, const U8String& xml) {
    return PlatformClipboard::Get().write(std::string(text.data()), {{FormatName, EncodeBlock(xml)}});
}

STextClipboard::ClipboardContent STextClipboard::Read(bool plainOnly) {
    PlatformClipboard& clipboard = PlatformClipboard::Get();
    ClipboardContent content;
    if (!plainOnly) {
        const std::optional<std::vector<uint8_t>> block = clipboard.readFormat(FormatName);
        if (block && DecodeBlock(block->data(), block->size(), &content.m_text)) {
            content.m_kind = RichXml;
            return content;
        }
        if (block) {
            // Another program's block under our name, or a damaged one: the plain text still serves.
            SConsole::Get()->log("STextClipboard: the clipboard's rich text block is not ours; pasting its text",
                                 ELogType::Warning);
        }
    }
    if (const std::optional<std::string> text = clipboard.readText()) {
        content.m_kind = PlainText;
        content.m_text = U8String(text->c_str());
    }
    return content;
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
    static constexpr char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD
    std::string accepted;
    accepted.reserve(text.size());
    const char* end = text.data() + text.size() - 1;
    for (const char* p = text.data(); p < end;) {
        char16_t units[2] = {0, 0};
        size_t count = 0;
        const size_t size = DecodeCharacter(p, end, units, &count);
        if (size == 0) {
            units[0] = 0xFFFD;
            if (Accepts(units, 1, filter, multiLine)) {
                accepted += Replacement;
            }
            ++p;
            continue;
        }
        if (Accepts(units, count, filter, multiLine)) {
            accepted.append(p, size);
        }
        p += size;
    }
    return U8String(accepted.c_str());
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
