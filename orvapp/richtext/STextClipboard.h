#pragma once

#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextEditBlock.h"
#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Orv {

// Copy, cut and paste of edit blocks. The clipboard gets the plain text for every program, and beside it a
// block of this toolkit's own (the rich text XML behind a tag and its length) under the private format
// FormatName. Pasting prefers the block where the edit block allows rich editing, and falls back to the
// plain text whenever the block is missing or is not one of ours; pasted text, rich or plain, passes the
// edit block's character filter and line rule. Installed as the edit blocks' clipboard operations when the
// library loads. User-interface thread.
class STextClipboard {
public:
    enum Kind : int32_t { Nothing = 0, PlainText = 1, RichXml = 2 };

    // What reading the clipboard gave: the kind and its text in UTF-8 (the XML for RichXml).
    struct ClipboardContent {
        int32_t m_kind = Nothing;
        U8String m_text;
    };

    // Which pasted characters a text field takes: the field's own filter (empty: every character) and
    // whether it has more than one line.
    using Filter = std::function<bool(char16_t)>;

    // The block: the 13 ASCII bytes of Tag (no terminator), n as unsigned 32-bit little-endian, then n bytes
    // of XML in UTF-8 whose last byte is its terminating zero.
    static constexpr char Tag[] = "ORV_RICH_TEXT";
    static constexpr size_t TagSize = sizeof(Tag) - 1;
    static constexpr size_t HeaderSize = TagSize + 4;
    // The X11 selection target (and in-process format name) of the block.
    static constexpr char FormatName[] = "application/x-quavertonwick-rich-text";

    // What copyRange gives: the plain text (the copied span texts joined, nothing added between
    // paragraphs) and the copied paragraphs as XML written in reverse order.
    struct CopyData {
        U8String m_text;
        U8String m_xml;
    };

    STextClipboard() = delete;

    // The operations the edit blocks call for Ctrl+C, Ctrl+X, Ctrl+V and their context menus.
    static STextEditBlock::ClipboardOperations Operations();

    // The selection to the clipboard, unless the block shows a mask character (read-only blocks copy).
    static void copy(STextEditBlock& block);
    // Copies as above, then removes the selection; refused while read-only.
    static void cut(STextEditBlock& block);
    // Replaces the selection with the clipboard's content; refused while read-only. Afterwards the selection
    // is empty where the pasted text begins and the caret stands after it.
    static void paste(STextEditBlock& block);
    // The positions [begin, end) of the block's last layout as text and XML.
    static CopyData copyRange(STextEditBlock& block, uint32_t begin, uint32_t end);
    // Inserts the nodes of the XML (from copyRange) at the position, all into the paragraph there, and moves
    // the caret after them; nothing when the XML does not parse. The caller cleans and lays out.
    static void pasteXML(STextEditBlock& block, const U8String& xml, uint32_t position);

    static std::vector<uint8_t> EncodeBlock(const U8String& xml);
    // The XML of a block of `size` received bytes; false when it is not a block of ours: shorter than the
    // header, another tag, or an n of 0 or beyond the bytes received. The XML ends at its first zero byte
    // (or after n bytes).
    static bool DecodeBlock(const uint8_t* data, size_t size, U8String* xml);

    // Puts the plain text and the block of the XML on the clipboard together; false when it could not.
    static bool WriteClipboard(const U8String& text, const U8String& xml);
    // The block's XML when `plainOnly` is false and the clipboard holds a block of ours, else the plain
    // text, else Nothing.
    static ClipboardContent ReadClipboard(bool plainOnly);
    // The XML of the clipboard's block when it holds one of ours; false (and a warning when there is a block
    // that is not ours) otherwise.
    static bool ReadRichBlock(U8String* xml);

    // Whether a field takes a pasted character given as its UTF-16 units (two for a surrogate pair): no
    // carriage return, a line feed only in a multi-line field, and what the filter accepts (every unit).
    static bool Accepts(const char16_t* units, size_t count, const Filter& filter, bool multiLine);
    // The characters of a pasted text that the field takes, in order; bytes that are no UTF-8 become U+FFFD
    // (and are then filtered as such).
    static U8String FilterText(const U8String& text, const Filter& filter, bool multiLine);
    // The same for the text of every span of pasted paragraphs; images stay.
    static void FilterParagraphs(SArray<STextBlock::Paragraph*>& paragraphs, const Filter& filter, bool multiLine);
};

} // namespace Orv
