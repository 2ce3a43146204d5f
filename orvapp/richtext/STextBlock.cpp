/*
 * Builds and owns a rich text tree: an STextBlock owns Paragraphs, and each Paragraph owns Nodes,
 * which are styled text Spans or inline Images. The add and insert calls set each child's
 * back-pointer to its owner. Setters on spans and paragraphs compare the new value with the value
 * last recorded and mark the owning block for relayout only on a change; the builder-style methods
 * only change the style. check_relayout runs the STextLayouter when a mark, the size, the dpi,
 * auto warp or the glyph generation changed. Positions such as getId and the neighbouring nodes
 * are found by linear search of the owner's list.
 */
#include "orvapp/richtext/STextBlock.h"

#include "orvapp/image/SImage.h"
#include "orvapp/richtext/STextBlock_Serializable.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvapp/richtext/STextServices.h"

#include <cmath>
#include <limits>

namespace Orv {

namespace {

// All bits set. IndexOf and the getId methods return it for an item that is not in the list or has
// no owner.
constexpr uint32_t NotFound = ~uint32_t(0);

// Linear search by pointer identity, so each lookup costs a pass over the list.
template <typename T> uint32_t IndexOf(const SArray<T*>& list, const T* item) {
    for (int i = 0; i < list.size(); ++i) {
        if (list[static_cast<unsigned>(i)] == item) {
            return static_cast<uint32_t>(i);
        }
    }
    return NotFound;
}

// Insertion point for `index`: an index past the end appends.
template <typename T> T** InsertionPoint(SArray<T*>& list, uint32_t index) {
    // With 3 items, index 1 inserts before the second item, and NotFound inserts at the end.
    const auto count = static_cast<uint32_t>(list.size());
    return list.begin() + (index < count ? index : count);
}

} // namespace

// ---- TextStyle ----

STextBlock::TextStyle::TextStyle()
    : m_size(STextServices::DefaultFontSize()), m_color(STextServices::DefaultFontColor()),
      m_font(STextServices::DefaultFontName()) {}

bool STextBlock::TextStyle::operator==(const TextStyle& other) const {
    return m_size == other.m_size && m_color == other.m_color && m_font == other.m_font && m_weight == other.m_weight &&
           m_italic == other.m_italic && m_underline == other.m_underline &&
           m_background_color == other.m_background_color && m_shadow_color == other.m_shadow_color &&
           m_shadow_offset == other.m_shadow_offset && m_line_spacing == other.m_line_spacing;
}

// ---- Node ----

STextBlock* STextBlock::Node::owningBlock() const {
    // Null when the node has no paragraph, or the paragraph has no block; the setters then skip
    // markRelayout.
    return m_paragraph != nullptr ? m_paragraph->getBlock() : nullptr;
}

uint32_t STextBlock::Node::getId() const {
    // The node's position in its paragraph, found by scanning, so getNextNode and getPreviousNode
    // scan twice.
    return m_paragraph != nullptr ? IndexOf(m_paragraph->getNodes(), this) : NotFound;
}

STextBlock::Node* STextBlock::Node::getNextNode() const {
    if (m_paragraph == nullptr) {
        return nullptr;
    }
    const uint32_t id = getId();
    if (id == NotFound) {
        return nullptr;
    }
    // getNode returns null past the end, which means this is the paragraph's last node.
    if (Node* next = m_paragraph->getNode(id + 1)) {
        return next;
    }
    const STextBlock* block = m_paragraph->getBlock();
    const uint32_t paragraphId = m_paragraph->getId();
    if (block == nullptr || paragraphId == NotFound) {
        return nullptr;
    }
    // The walk crosses into the next paragraph's first node. An empty next paragraph gives null;
    // it is not skipped.
    const Paragraph* next = block->getParagraph(static_cast<int>(paragraphId) + 1);
    return next != nullptr ? next->getNode(0) : nullptr;
}

STextBlock::Node* STextBlock::Node::getPreviousNode() const {
    if (m_paragraph == nullptr) {
        return nullptr;
    }
    const uint32_t id = getId();
    if (id == NotFound) {
        return nullptr;
    }
    if (id > 0) {
        return m_paragraph->getNode(id - 1);
    }
    const STextBlock* block = m_paragraph->getBlock();
    const uint32_t paragraphId = m_paragraph->getId();
    // The first node of the first paragraph has no predecessor.
    if (block == nullptr || paragraphId == NotFound || paragraphId == 0) {
        return nullptr;
    }
    const Paragraph* previous = block->getParagraph(static_cast<int>(paragraphId) - 1);
    // An empty previous paragraph also ends the walk with null instead of being skipped.
    if (previous == nullptr || previous->getNodes().empty()) {
        return nullptr;
    }
    return previous->getNode(static_cast<uint32_t>(previous->getNodes().size() - 1));
}

// ---- Span ----

STextBlock::Span::Span(const U8String& text) {
    // The type tag tells CheckCharVisible to treat this node as text.
    m_type = SpanNode;
    // Appended rather than copy-constructed: the copy would count the characters again (a paste may be
    // many megabytes), the append takes the count the text has.
    m_text += text;
}

// With a source, the new span is a copy of the source with its text replaced. Without one, it has
// the default style.
STextBlock::Span* STextBlock::Span::Create(const U8String& text, const Span* source) {
    if (source == nullptr) {
        return new Span(text);
    }
    Span* span = new Span(*source);
    span->m_text = text;
    return span;
}

STextBlock::Span* STextBlock::Span::CopyCreate(const Span* source) {
    return source != nullptr ? new Span(*source) : nullptr;
}

uint32_t STextBlock::Span::TextHash(const U8String& text) {
    // Polynomial hash with base 131. Bytes are sign-extended, so bytes at 0x80 and above add
    // negative amounts modulo 2^32. For example, "ab" gives 97*131+98 = 12805.
    uint32_t hash = 0;
    for (const char* byte = text.data(); *byte != '\0'; ++byte) {
        hash = hash * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*byte)));
    }
    // The top bit is masked off, so the result is at most 0x7FFFFFFF.
    return hash & 0x7FFFFFFFu;
}

// Always writes m_style. It compares the value with m_layout_style, the copy last recorded, and
// marks the block only when they differ and a block exists. m_layout_style is updated even without
// a block, so a later identical set marks nothing.
template <typename T> void STextBlock::Span::setMarking(T TextStyle::*field, const T& value) {
    m_style.*field = value;
    if (m_layout_style.*field != value) {
        if (STextBlock* block = owningBlock()) {
            block->markRelayout();
        }
        m_layout_style.*field = value;
    }
}

// The builder methods change only m_style; they update neither m_layout_style nor the text hash,
// and they mark nothing for relayout.
STextBlock::Span& STextBlock::Span::Text(const U8String& text) {
    m_text = text;
    return *this;
}

STextBlock::Span& STextBlock::Span::Size(uint16_t size) {
    m_style.m_size = size;
    return *this;
}

STextBlock::Span& STextBlock::Span::Font(const U8String& font) {
    m_style.m_font = font;
    return *this;
}

STextBlock::Span& STextBlock::Span::Weight(ETextWeight weight) {
    m_style.m_weight = weight;
    return *this;
}

STextBlock::Span& STextBlock::Span::Italic(bool italic) {
    m_style.m_italic = italic ? 1 : 0;
    return *this;
}

STextBlock::Span& STextBlock::Span::Underline(bool underline) {
    m_style.m_underline = underline ? 1 : 0;
    return *this;
}

STextBlock::Span& STextBlock::Span::LineSpacing(float spacing) {
    m_style.m_line_spacing = spacing;
    return *this;
}

STextBlock::Span& STextBlock::Span::Color(const SColor& color) {
    m_style.m_color = color;
    return *this;
}

STextBlock::Span& STextBlock::Span::BackgroundColor(const SColor& color) {
    m_style.m_background_color = color;
    return *this;
}

STextBlock::Span& STextBlock::Span::Shadow(const SColor& color, const SVec3& offset) {
    m_style.m_shadow_color = color;
    m_style.m_shadow_offset = offset;
    return *this;
}

STextBlock::Span& STextBlock::Span::HRef(const U8String& href) {
    // The hyperlink flag is set even for an empty href, and nothing here clears it.
    m_is_hyperlink = 1;
    m_href = href;
    return *this;
}

STextBlock::Span& STextBlock::Span::Style(const TextStyle& style) {
    m_style = style;
    return *this;
}

void STextBlock::Span::setText(const U8String& text) {
    m_text = text;
    const uint32_t hash = TextHash(m_text);
    // setText marks relayout only when the hash differs, so two texts with equal hashes count as
    // unchanged.
    if (hash != m_text_hash) {
        if (STextBlock* block = owningBlock()) {
            block->markRelayout();
        }
    }
    // The hash is recorded even when there is no block to mark.
    m_text_hash = hash;
}

void STextBlock::Span::setSize(uint16_t size) {
    setMarking(&TextStyle::m_size, size);
}

void STextBlock::Span::setFont(const U8String& font) {
    setMarking(&TextStyle::m_font, font);
}

void STextBlock::Span::setWeight(ETextWeight weight) {
    setMarking(&TextStyle::m_weight, weight);
}

void STextBlock::Span::setItalic(bool italic) {
    setMarking(&TextStyle::m_italic, static_cast<uint8_t>(italic ? 1 : 0));
}

void STextBlock::Span::setUnderline(bool underline) {
    setMarking(&TextStyle::m_underline, static_cast<uint8_t>(underline ? 1 : 0));
}

void STextBlock::Span::setLineSpacing(float spacing) {
    setMarking(&TextStyle::m_line_spacing, spacing);
}

// Colour, background and shadow setters bypass setMarking, so changing them never marks relayout.
void STextBlock::Span::setColor(const SColor& color) {
    m_style.m_color = color;
}

void STextBlock::Span::setBackgroundColor(const SColor& color) {
    m_style.m_background_color = color;
}

void STextBlock::Span::setShadow(const SColor& color, const SVec3& offset) {
    m_style.m_shadow_color = color;
    m_style.m_shadow_offset = offset;
}

void STextBlock::Span::setHRef(const U8String& href) {
    m_is_hyperlink = 1;
    m_href = href;
}

// ---- Image ----

STextBlock::Image::Image(SImage* image) : m_image(image) {
    // The type tag makes CheckCharVisible treat this node as an image.
    m_type = ImageNode;
}

STextBlock::Image* STextBlock::Image::Create(SImage* image) {
    return new Image(image);
}

STextBlock::Image* STextBlock::Image::CopyCreate(const Image* source) {
    return source != nullptr ? new Image(*source) : nullptr;
}

STextBlock::Image& STextBlock::Image::Color(const SColor& color) {
    m_color = color;
    return *this;
}

SSize STextBlock::Image::getSize() const {
    // A null image has zero size, so its metrics come out as advance 2, bearing_x 1 and height 0.
    if (m_image == nullptr) {
        return SSize(0, 0);
    }
    return SSize(static_cast<int32_t>(m_image->getWidth()), static_cast<int32_t>(m_image->getHeight()));
}

STextBlock::Image::Metrics STextBlock::Image::getMetrics() const {
    const STextBlock* block = owningBlock();
    // The block's getDpi value scales the image; a node without a block uses 1.
    const float scale = block != nullptr ? block->getDpi() : 1.0f;
    const SSize size = getSize();
    Metrics metrics;
    // The 2 extra units of advance and the bearing_x of 1 leave one unit on each side. For
    // example, a 16x10 image at scale 1.5 gives advance 26, bearing_y 15 and height 15.
    metrics.m_advance = static_cast<float>(size.width) * scale + 2.0f;
    metrics.m_bearing_x = 1.0f;
    metrics.m_bearing_y = static_cast<float>(size.height) * scale;
    // Rounded into 16 bits; a NaN scale gives 0.
    const float height = std::round(metrics.m_bearing_y);
    // Values of 32767 and up clamp to 32767. A height of -40000 gives 0, not -32768.
    metrics.m_height = height >= 32767.0f ? int16_t(32767) : height > -32768.0f ? static_cast<int16_t>(height) : 0;
    return metrics;
}

// ---- Paragraph ----

STextBlock::Paragraph* STextBlock::Paragraph::Create(const Paragraph* source) {
    // Only the paragraph attributes and the block pointer are copied, not the nodes. The copy is
    // not in the block's list, so its getId is NotFound until it is added.
    Paragraph* paragraph = new Paragraph();
    if (source != nullptr) {
        paragraph->m_first_char = source->m_first_char;
        paragraph->m_center_aligned_limits = source->m_center_aligned_limits;
        paragraph->m_align = source->m_align;
        paragraph->m_block = source->m_block;
    }
    return paragraph;
}

// The paragraph owns its nodes and destroys each one.
STextBlock::Paragraph::~Paragraph() {
    for (Node* node : m_nodes) {
        Node::destroy(node);
    }
}

void STextBlock::Paragraph::addNode(Node* node) {
    if (node == nullptr) {
        return;
    }
    // The back-pointer is set before appending. A null node is ignored.
    node->m_paragraph = this;
    m_nodes.append(node);
}

STextBlock::Paragraph& STextBlock::Paragraph::operator+(Node& node) {
    addNode(&node);
    return *this;
}

void STextBlock::Paragraph::insertNode(uint32_t index, Node* node) {
    if (node == nullptr) {
        return;
    }
    node->m_paragraph = this;
    m_nodes.insert(InsertionPoint(m_nodes, index), node);
}

// The pointers are appended as they are; each node's paragraph pointer is left unchanged.
void STextBlock::Paragraph::appendNodes(const SArray<Node*>& nodes) {
    for (Node* node : nodes) {
        m_nodes.append(node);
    }
}

STextBlock::Node* STextBlock::Paragraph::getNode(uint32_t index) const {
    // Any index past the end, including NotFound, gives null.
    return index < static_cast<uint32_t>(m_nodes.size()) ? m_nodes[index] : nullptr;
}

uint32_t STextBlock::Paragraph::getId() const {
    // NotFound when there is no block, or the block's list does not hold this paragraph.
    return m_block != nullptr ? IndexOf(m_block->getParagraphsRef(), this) : NotFound;
}

STextBlock::Paragraph& STextBlock::Paragraph::Align(ETextAlign align) {
    m_align = align;
    return *this;
}

STextBlock::Paragraph& STextBlock::Paragraph::CenterAlignedLimits(bool limits) {
    m_center_aligned_limits = limits ? 1 : 0;
    return *this;
}

void STextBlock::Paragraph::setAlign(ETextAlign align) {
    // An unchanged alignment marks nothing. The builder Align never marks.
    if (align == m_align) {
        return;
    }
    m_align = align;
    if (m_block != nullptr) {
        m_block->markRelayout();
    }
}

// ---- STextBlock ----

STextBlock::STextBlock() : m_layouter(new STextLayouter(this)) {}

// Paragraphs, and with them their nodes, are destroyed before the layouter is deleted.
STextBlock::~STextBlock() {
    for (Paragraph* paragraph : m_paragraphs) {
        Paragraph::destroy(paragraph);
    }
    delete m_layouter;
}

// Destroys the paragraphs, empties the list and then resets the layouter.
void STextBlock::clear() {
    for (Paragraph* paragraph : m_paragraphs) {
        Paragraph::destroy(paragraph);
    }
    m_paragraphs.clear();
    m_layouter->clear();
}

void STextBlock::addParagraph(Paragraph* paragraph) {
    if (paragraph == nullptr) {
        return;
    }
    // The block back-pointer lets span and paragraph setters reach markRelayout.
    paragraph->setBlock(this);
    m_paragraphs.append(paragraph);
}

void STextBlock::insertParagraph(uint32_t index, Paragraph* paragraph) {
    if (paragraph == nullptr) {
        return;
    }
    paragraph->setBlock(this);
    m_paragraphs.insert(InsertionPoint(m_paragraphs, index), paragraph);
}

STextBlock& STextBlock::operator<<(Paragraph& paragraph) {
    addParagraph(&paragraph);
    return *this;
}

STextBlock::Paragraph* STextBlock::getParagraph(int index) const {
    // The index is signed, so a negative index, like one at or past the size, gives null.
    if (index < 0 || index >= m_paragraphs.size()) {
        return nullptr;
    }
    return m_paragraphs[static_cast<unsigned>(index)];
}

void STextBlock::setSelectedRange(uint32_t first, uint32_t second) {
    // The pair is stored in order: (9, 4) gives begin 4 and end 9.
    m_selected_begin = first < second ? first : second;
    m_selected_end = first < second ? second : first;
}

void STextBlock::relayout() {
    // Lays out unconditionally, without checking or recording the values that check_relayout
    // compares.
    m_need_relayout = 0;
    m_layouter->layout();
}

void STextBlock::check_relayout() {
    // A new glyph generation from the text services forces layout even when the block is
    // unchanged.
    const uint32_t generation = STextServices::GlyphGeneration();
    // A NaN scale never equals the recorded one, so it counts as a change.
    const bool changed = m_need_relayout != 0 || m_auto_warp != m_laid_out_auto_warp || m_size != m_laid_out_size ||
                         !(m_dpi == m_laid_out_dpi) || generation != m_laid_out_glyph_generation;
    // The flag is cleared again after layout, so a mark raised while the layouter runs does not
    // force another pass.
    if (changed) {
        m_need_relayout = 0;
        m_layouter->layout();
        m_need_relayout = 0;
    }
    // The recorded values are updated on every call, whether or not layout ran.
    m_laid_out_size = m_size;
    m_laid_out_dpi = m_dpi;
    m_laid_out_auto_warp = m_auto_warp;
    m_laid_out_glyph_generation = generation;
}

U8String STextBlock::serialize() const {
    // The serializer takes non-const pointers, so const is cast away for it.
    STextBlock_Serializable writer(const_cast<SArray<Paragraph*>*>(&m_paragraphs), const_cast<STextBlock*>(this));
    return writer.serialize(false);
}

bool STextBlock::deserialize(const U8String& xml) {
    // Clearing first lets the reader fill an empty list. Clearing again on failure leaves no
    // partly parsed paragraphs.
    clear();
    STextBlock_Serializable reader(&m_paragraphs, this);
    if (!reader.deserialize(xml)) {
        clear();
        return false;
    }
    // Calls relayout directly, so the laid-out size, dpi and generation are not recorded here.
    m_need_relayout = 0;
    relayout();
    return true;
}

bool STextBlock::CheckCharVisible(const STextLayoutedChar& character, const SVec2& offset, const STextBlock* block,
                                  const SSize& target) {
    // Characters without a node are never visible.
    const STextBlock::Node* node = character.m_node;
    if (node == nullptr) {
        return false;
    }
    const float x = static_cast<float>(character.m_x) + offset.x;
    const float y = static_cast<float>(character.m_y) + offset.y;
    const auto targetWidth = static_cast<float>(target.width);
    const auto targetHeight = static_cast<float>(target.height);
    // A character is visible when its box overlaps [0, width) x [0, height) of the target. For
    // example, with x = -8 and a glyph width of 10, -8+10 = 2 > 0 counts; with x = -10 it does
    // not. A span without a glyph counts as not visible.
    if (node->m_type == Node::SpanNode) {
        if (!character.m_glyph) {
            return false;
        }
        const SGlyphData& glyph = *character.m_glyph;
        return y + static_cast<float>(glyph.height) > 0.0f && y < targetHeight &&
               x + static_cast<float>(glyph.width) > 0.0f && x < targetWidth;
    }
    if (node->m_type == Node::ImageNode) {
        (void)block;
        // For an image, the advance serves as the width and m_height as the height.
        const Image::Metrics metrics = static_cast<const Image*>(node)->getMetrics();
        return y + static_cast<float>(metrics.m_height) > 0.0f && y < targetHeight && x + metrics.m_advance > 0.0f &&
               x < targetWidth;
    }
    // Any other node type counts as not visible.
    return false;
}

} // namespace Orv
