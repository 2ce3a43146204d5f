// The operations of STextEditBlock that change its paragraphs and nodes: range records, insertion,
// removal with paragraph joining, cleaning, cutting spans, and the style commands. They work on the
// positions of the last layout and leave laying out again to their callers unless they say otherwise.

#include "orvapp/richtext/STextEditBlock.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvcore/log/SConsole.h"

#include <algorithm>

namespace Orv {

namespace {

constexpr uint32_t NoId = ~uint32_t(0);

// Index (in characters) of the first line feed of the text; -1 when there is none.
int32_t FindLineFeed(const U8String& text) {
    int32_t index = 0;
    for (auto it = text.begin(); it != text.end(); ++it, ++index) {
        const u8char_ptr character = *it;
        if (character.size == 1 && character.ptr[0] == '\n') {
            return index;
        }
    }
    return -1;
}

bool IsSpan(const STextBlock::Node* node) {
    return node != nullptr && node->m_type == STextBlock::Node::SpanNode;
}

bool IsImage(const STextBlock::Node* node) {
    return node != nullptr && node->m_type == STextBlock::Node::ImageNode;
}

// A paragraph-break entry: the character stands one before its node's first character.
bool IsBreakEntry(const STextLayoutedChar& character, uint32_t index) {
    return character.m_node != nullptr && character.offsetInNode(static_cast<int32_t>(index)) == -1;
}

} // namespace

// Walks the positions one by one and makes one record per node. A span's first record starts at
// the offset of its first covered character and runs to the span's length, and only the last
// record is trimmed afterwards. Example: positions [3, 6) inside one span "abcdefgh" that starts
// at position 0 give {span, 3, 8}, which the trim turns into {span, 3, 6}.
SArray<STextEditBlock::RangeInfo> STextEditBlock::getRangeInfos(uint32_t begin, uint32_t end) const {
    SArray<RangeInfo> records;
    // A reversed range gives no records, so removeRange and split do nothing with it.
    if (end < begin) {
        SConsole::Get()->log(U8String("STextEditBlock::getRangeInfos: begin > end"), ELogType::Error);
        return records;
    }
    const uint32_t n = charCount();
    // end may equal n because it is exclusive, so [0, n) also covers the end-of-text entry.
    if (begin > n || end > n) {
        return records;
    }
    const SArray<STextLayoutedChar>& chars = m_layouter->m_chars;
    const Node* lastNode = nullptr;
    for (uint32_t i = begin; i < end; ++i) {
        const STextLayoutedChar& character = chars[i];
        Node* node = character.m_node;
        // An entry without a node has nothing to remove or style.
        if (node == nullptr) {
            continue;
        }
        const int32_t offset = character.offsetInNode(static_cast<int32_t>(i));
        // An offset of -1 is a paragraph-break entry, and it gets a record with no node.
        if (offset == -1) {
            const uint32_t id = node->m_paragraph != nullptr ? node->m_paragraph->getId() : NoId;
            records.append({nullptr, 0, 0, id == NoId ? -1 : static_cast<int32_t>(id)});
        } else if (offset < 0) {
            continue;
        } else if (IsSpan(node)) {
            // The first record of this span already reaches the span's length, so the span's later
            // characters add nothing until the trim after the loop.
            if (node == lastNode) {
                continue; // that record already reaches to the span's end
            }
            const auto* span = static_cast<const Span*>(node);
            records.append({node, static_cast<uint32_t>(offset), span->getTextRef().len(), -1});
            lastNode = node;
        } else if (IsImage(node)) {
            // An image has one character of its own; the end-of-text entry, which also names the last node,
            // is not part of the image (Delete at the end of the text must not remove it).
            if (offset != 0) {
                continue;
            }
            records.append({node, 0, 0, -1});
            lastNode = node;
        }
    }
    // The last record ends one past the offset of the last covered position. std::max keeps a
    // break's -1 from wrapping, so a range ending on a break gives 0. An image's offset 0 gives 1.
    if (!records.empty()) {
        const int32_t lastOffset = chars[end - 1].offsetInNode(static_cast<int32_t>(end - 1));
        records[static_cast<unsigned>(records.size() - 1)].m_end = static_cast<uint32_t>(std::max(lastOffset + 1, 0));
    }
    return records;
}

bool STextEditBlock::insertText(const U8String& text, uint32_t position) {
    // With no paragraphs the position is ignored: one paragraph with one default-styled span is
    // made, and true is returned before any layout exists.
    if (m_paragraphs.empty()) {
        Paragraph* paragraph = Paragraph::Create();
        addParagraph(paragraph);
        paragraph->addNode(Span::Create(text));
        return true;
    }
    const uint32_t n = charCount();
    if (n == 0) {
        return false; // never laid out: positions mean nothing yet
    }
    const SArray<STextLayoutedChar>& chars = m_layouter->m_chars;
    Paragraph* lastParagraph = m_paragraphs[static_cast<unsigned>(m_paragraphs.size() - 1)];

    // Positions at or past the end-of-text entry append. n - 2 is the last real character; with n
    // == 1 only the end entry exists, and index 0 is read.
    if (position >= n - 1) {
        // The end of the text: the node of the last real character.
        Node* node = chars[n >= 2 ? n - 2 : 0].m_node;
        if (node == nullptr) {
            // Paragraphs without any node (an empty "p" read from XML): the text starts the last one.
            lastParagraph->addNode(Span::Create(text));
            return true;
        }
        if (IsSpan(node)) {
            static_cast<Span*>(node)->getTextRef().append(text);
            return true;
        }
        if (IsImage(node)) {
            // The new span goes to the end of the last paragraph, after everything else, and not
            // beside the image.
            lastParagraph->addNode(Span::Create(text));
            return true;
        }
        return false;
    }

    const STextLayoutedChar& character = chars[position];
    Node* node = character.m_node;
    if (node == nullptr) {
        return false;
    }
    const int32_t offset = character.offsetInNode(static_cast<int32_t>(position));
    const Paragraph* paragraph = node->m_paragraph;
    // The caret is at the very start of this node's paragraph; text typed there must stay in this
    // paragraph rather than join the previous one.
    const bool paragraphStart = paragraph != nullptr && static_cast<int64_t>(position) == paragraph->m_first_char;
    // An offset of 0 (the start of a node) or -1 (a break) away from a paragraph start sends the
    // text to the node before. Example: the caret at offset 0 of span "cd" right after span "ab"
    // turns "ab" into "abX" in the style of "ab".
    if (offset < 1 && !paragraphStart) {
        // At the start of a node inside its paragraph (or at a paragraph break): the text joins the node
        // before, so that it takes that node's style.
        Node* previous = node->getPreviousNode();
        // A null previous node means this node opens its paragraph, so the character before the
        // position supplies the neighbour.
        if (previous == nullptr && position > 0 && chars[position - 1].m_node != node) {
            previous = chars[position - 1].m_node; // the node before is behind a paragraph without nodes
        }
        if (IsSpan(previous)) {
            static_cast<Span*>(previous)->getTextRef().append(text);
            return true;
        }
        // An image before the position gets a new default-styled span inserted right after it in
        // its own paragraph.
        if (previous != nullptr && previous->m_paragraph != nullptr) {
            SConsole::Get()->log(U8String("需要添加到上一个node，但是上一个node不是span,已经新建Span  "),
                                 ELogType::Log);
            previous->m_paragraph->insertNode(previous->getId() + 1, Span::Create(text));
            return true;
        }
    }
    if (IsSpan(node)) {
        // Offset -1 (a break at a paragraph start) is clamped to 0, so the text goes in front of
        // the span's first character.
        static_cast<Span*>(node)->getTextRef().insert(static_cast<uint32_t>(std::max(offset, 0)), text);
        return true;
    }
    if (IsImage(node) && node->m_paragraph != nullptr) {
        // Inserting at the image's own index puts the new span in front of the image.
        node->m_paragraph->insertNode(node->getId(), Span::Create(text));
        return true;
    }
    return false;
}

void STextEditBlock::removeRange(uint32_t begin, uint32_t end) {
    // Records are read from the layout made before any change. Spans are edited in place and
    // images are emptied, so no node moves while the records are used.
    const SArray<RangeInfo> records = getRangeInfos(begin, end);
    SArray<int32_t> breaks;
    for (const RangeInfo& record : records) {
        if (record.m_node == nullptr) {
            breaks.append(record.m_paragraph);
        } else if (IsSpan(record.m_node)) {
            // Bounds beyond the text remove nothing (Delete at the end of the text).
            static_cast<Span*>(record.m_node)->getTextRef().remove(record.m_begin, record.m_end);
        } else if (IsImage(record.m_node)) {
            // The image is emptied rather than removed; clean then destroys it.
            static_cast<Image*>(record.m_node)->setImage(nullptr);
        }
    }

    // A break removed at position 0 has no paragraph before it to join into.
    if (!breaks.empty() && begin > 0) {
        // The paragraph before the first removed break receives the first line of each paragraph whose
        // break went. Read from the layout made before the removal.
        const SArray<STextLayoutedChar>& chars = m_layouter->m_chars;
        // The receiving paragraph is the one holding the first removed character. If that
        // character is a break entry, it is the paragraph of the character before it.
        const Node* targetNode = chars[begin].m_node;
        if (IsBreakEntry(chars[begin], begin)) {
            targetNode = chars[begin - 1].m_node;
        }
        Paragraph* target = targetNode != nullptr ? targetNode->m_paragraph : nullptr;
        for (const int32_t index : breaks) {
            Paragraph* paragraph = getParagraph(index);
            if (target == nullptr || paragraph == nullptr || paragraph == target) {
                continue;
            }
            SArray<Node*>& nodes = paragraph->getNodesRef();
            SArray<Node*> collected;
            // Collects nodes up to and including the first span that holds a line feed. Example:
            // for a span "ab\ncd", the cut keeps "ab" collected and leaves "\ncd" behind. Without
            // any line feed the whole paragraph moves, and clean then drops it.
            for (int i = 0; i < nodes.size(); ++i) {
                Node* node = nodes[static_cast<unsigned>(i)];
                collected.append(node);
                if (IsSpan(node)) {
                    auto* span = static_cast<Span*>(node);
                    const int32_t lineFeed = FindLineFeed(span->getTextRef());
                    if (lineFeed >= 0) {
                        // The span ends before its line feed (at 0 it goes whole, line feed included).
                        splitSpan(span, static_cast<uint32_t>(lineFeed));
                        break;
                    }
                }
            }
            // The nodes leave their paragraph before they join the target, so no node sits in two
            // paragraphs at once.
            nodes.erase(nodes.begin(), nodes.begin() + collected.size());
            for (Node* node : collected) {
                target->addNode(node);
            }
        }
    }
    // Spans emptied, images emptied and paragraphs left without nodes by the joins are dropped
    // here.
    clean();
}

void STextEditBlock::clean() {
    bool dropped = false;
    for (Paragraph* paragraph : m_paragraphs) {
        if (paragraph == nullptr) {
            continue;
        }
        SArray<Node*>& nodes = paragraph->getNodesRef();
        SArray<Node*> kept;
        for (Node* node : nodes) {
            // A node with no paragraph is dropped along with empty spans and images without an
            // image.
            const bool drop = node == nullptr || node->m_paragraph == nullptr ||
                              (IsSpan(node) && static_cast<Span*>(node)->getTextRef().empty()) ||
                              (IsImage(node) && static_cast<Image*>(node)->getImage() == nullptr);
            if (!drop) {
                kept.append(node);
                continue;
            }
            // Dropped nodes are destroyed at once: the hyperlink under the pointer must not outlive its span.
            if (node == m_hit_span) {
                m_hit_span = nullptr;
            }
            Node::destroy(node);
            dropped = true;
        }
        // Only the kept nodes stay in the paragraph; the dropped ones were already destroyed
        // above.
        nodes = kept;
    }
    SArray<Paragraph*> keptParagraphs;
    for (Paragraph* paragraph : m_paragraphs) {
        if (paragraph != nullptr && !paragraph->getNodes().empty()) {
            keptParagraphs.append(paragraph);
            continue;
        }
        // Null entries and paragraphs without nodes leave m_paragraphs.
        Paragraph::destroy(paragraph);
        dropped = true;
    }
    m_paragraphs = keptParagraphs;
    if (dropped) {
        // The laid-out characters may name destroyed nodes: drawing must lay the block out first.
        markRelayout();
    }
}

STextBlock::Span* STextEditBlock::splitSpan(Span* span, uint32_t at) {
    if (span == nullptr) {
        return nullptr;
    }
    const uint32_t length = span->getTextRef().len();
    Paragraph* paragraph = span->m_paragraph;
    const uint32_t id = span->getId();
    // No cut is needed at either end of the span. NoId means the span was not found in its
    // paragraph. Example: "hello" cut at 2 leaves "he" and inserts "llo" right after it.
    if (at == 0 || at >= length || paragraph == nullptr || id == NoId) {
        return span;
    }
    const U8String text = span->getText();
    // The tail is created from the span itself, so it carries the same style as the part that
    // stays.
    Span* tail = Span::Create(text.substring(at, length), span);
    span->setText(text.substring(0, at));
    paragraph->insertNode(id + 1, tail);
    return tail;
}

STextBlock::Node* STextEditBlock::splitNode(uint32_t position) {
    if (position >= charCount()) {
        return nullptr;
    }
    const STextLayoutedChar& character = m_layouter->m_chars[position];
    const int32_t offset = character.offsetInNode(static_cast<int32_t>(position));
    // Breaks, images and the entries of other nodes are returned without any cut.
    if (offset < 0 || !IsSpan(character.m_node)) {
        return character.m_node;
    }
    return splitSpan(static_cast<Span*>(character.m_node), static_cast<uint32_t>(offset));
}

// Records are computed once before any cut. Each record names a different node, and a cut only
// adds nodes after the one it cuts, so the offsets of later records stay valid.
SArray<STextBlock::Node*> STextEditBlock::split(uint32_t begin, uint32_t end) {
    SArray<Node*> nodes;
    for (const RangeInfo& record : getRangeInfos(begin, end)) {
        if (IsSpan(record.m_node)) {
            // The first cut makes the piece start at the record's begin. Example: for record
            // {"abcdef", 1, 4}, the piece is "bcdef", and the second cut at 3 leaves "bcd" with
            // "ef" after it.
            Span* piece = splitSpan(static_cast<Span*>(record.m_node), record.m_begin);
            // A record trimmed to an end at or before its begin, such as one ending on a break,
            // gets only the first cut.
            if (record.m_end > record.m_begin) {
                splitSpan(piece, record.m_end - record.m_begin);
            }
            nodes.append(piece);
        } else if (IsImage(record.m_node)) {
            nodes.append(record.m_node);
        }
    }
    return nodes;
}

void STextEditBlock::mergeParagraph(uint32_t a, uint32_t b) {
    Paragraph* first = getParagraph(static_cast<int>(a));
    Paragraph* second = getParagraph(static_cast<int>(b));
    // Merging a paragraph into itself, or merging with a missing index, changes nothing.
    if (first == nullptr || second == nullptr || first == second) {
        return;
    }
    first->appendNodes(second->getNodes());
    second->clearNodes();
    // Every node of the first paragraph, including the moved ones, is made to point to it.
    for (Node* node : first->getNodesRef()) {
        if (node != nullptr) {
            node->m_paragraph = first;
        }
    }
}

void STextEditBlock::fillStyle(FillStyle flags) {
    // The cuts make the selection's edges fall on span boundaries, so only selected characters
    // take the brush.
    for (Node* node : split(m_selected_begin, m_selected_end)) {
        if (!IsSpan(node)) {
            continue;
        }
        auto* span = static_cast<Span*>(node);
        if (flags & FillStyle::Size) {
            span->setSize(m_brush.m_size);
        }
        if (flags & FillStyle::Font) {
            span->setFont(m_brush.m_font);
        }
        if (flags & FillStyle::Weight) {
            span->setWeight(m_brush.m_weight);
        }
        if (flags & FillStyle::Italic) {
            span->setItalic(m_brush.m_italic != 0);
        }
        if (flags & FillStyle::Underline) {
            span->setUnderline(m_brush.m_underline != 0);
        }
        if (flags & FillStyle::LineSpacing) {
            span->setLineSpacing(m_brush.m_line_spacing);
        }
        if (flags & FillStyle::Color) {
            span->setColor(m_brush.m_color);
        }
        if (flags & FillStyle::BackgroundColor) {
            span->setBackgroundColor(m_brush.m_background_color);
        }
        if (flags & FillStyle::ShadowColor) {
            // The colour and offset are set together. Each flag keeps the other half; with both
            // flags the second call reuses the colour the first one set.
            span->setShadow(m_brush.m_shadow_color, span->getShadowOffset());
        }
        if (flags & FillStyle::ShadowOffset) {
            span->setShadow(span->getShadowColor(), m_brush.m_shadow_offset);
        }
    }
    // clean comes before relayout so the layout never names nodes that were dropped.
    clean();
    relayout();
}

bool STextEditBlock::hasStyle(FillStyle flags) {
    // Even this query cuts spans, so relayout brings the positions back in line with the new
    // nodes.
    const SArray<Node*> nodes = split(m_selected_begin, m_selected_end);
    relayout();
    // A default-constructed style is the reference that each flagged attribute is compared with.
    const TextStyle defaults;
    for (const Node* node : nodes) {
        if (!IsSpan(node)) {
            continue;
        }
        const TextStyle& style = static_cast<const Span*>(node)->getStyle();
        const bool differs =
            ((flags & FillStyle::Size) && style.m_size != defaults.m_size) ||
            ((flags & FillStyle::Font) && style.m_font != defaults.m_font) ||
            ((flags & FillStyle::Weight) && style.m_weight != defaults.m_weight) ||
            ((flags & FillStyle::Italic) && style.m_italic != defaults.m_italic) ||
            ((flags & FillStyle::Underline) && style.m_underline != defaults.m_underline) ||
            ((flags & FillStyle::LineSpacing) && style.m_line_spacing != defaults.m_line_spacing) ||
            ((flags & FillStyle::Color) && style.m_color != defaults.m_color) ||
            ((flags & FillStyle::BackgroundColor) && style.m_background_color != defaults.m_background_color) ||
            ((flags & FillStyle::ShadowColor) && style.m_shadow_color != defaults.m_shadow_color) ||
            ((flags & FillStyle::ShadowOffset) && !(style.m_shadow_offset == defaults.m_shadow_offset));
        if (differs) {
            return true;
        }
    }
    return false;
}

void STextEditBlock::increaseFontSize(uint16_t step) {
    for (Node* node : split(m_selected_begin, m_selected_end)) {
        if (IsSpan(node)) {
            auto* span = static_cast<Span*>(node);
            span->setSize(static_cast<uint16_t>(span->getSize() + step)); // wraps at 16 bits, as stored
        }
    }
    relayout();
}

void STextEditBlock::decreaseFontSize(uint16_t step) {
    for (Node* node : split(m_selected_begin, m_selected_end)) {
        if (IsSpan(node)) {
            auto* span = static_cast<Span*>(node);
            // The size is computed in 32 bits so that subtracting never wraps.
            const int32_t size = static_cast<int32_t>(span->getSize()) - static_cast<int32_t>(step);
            // Results below 2 become 1. Example: size 5 with step 10 gives -5, which is stored as
            // 1.
            span->setSize(static_cast<uint16_t>(size < 2 ? 1 : size));
        }
    }
    relayout();
}

} // namespace Orv
