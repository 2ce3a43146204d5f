#pragma once

#include "orvapp/richtext/STextBlock.h"
#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

namespace Orv {

class SException;

// Reads and writes rich text XML: a "document" root holding "p" paragraphs (attribute "align") of "span"
// and "img" nodes. Span text escapes space, line feed, tab and backslash as "\s", "\n", "\t" and "\\", so
// literal white space around a span's text is the file's indentation and is trimmed when read. Works on a
// paragraph list it does not own; paragraphs read are attached to the given block (may be null), so that
// their setters mark it for layout. User-interface thread only.
class STextBlock_Serializable {
public:
    // A line spacing read from XML is clamped into [0, MaxLineSpacing] (a value that is not a number reads as
    // 0), so that no file can push the layout's pen past its integer range.
    static constexpr float MaxLineSpacing = 100.0f;

    STextBlock_Serializable(SArray<STextBlock::Paragraph*>* paragraphs, STextBlock* block)
        : m_block(block), m_paragraphs(paragraphs) {}
    STextBlock_Serializable(const STextBlock_Serializable&) = default;
    STextBlock_Serializable& operator=(const STextBlock_Serializable&) = default;

    // The XML text, indented. With `reverse`, paragraphs and the nodes in each come out in reverse order
    // (the clipboard's reader restores the order).
    U8String serialize(bool reverse) const;
    // Appends the paragraphs of the XML text to the list. False, with nothing appended, when the text does
    // not parse or has no root element; the fault goes into `error` when given, else to the log.
    bool deserialize(const U8String& xml, SException* error = nullptr);

    // The span text of an element's text: trims the indentation around it and decodes the escapes.
    static U8String DecodeSpanText(const char* text);
    // The element text of a span text: the four escapes.
    static U8String EncodeSpanText(const U8String& text);

private:
    STextBlock* m_block = nullptr;
    SArray<STextBlock::Paragraph*>* m_paragraphs = nullptr;
};

} // namespace Orv
