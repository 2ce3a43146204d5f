#pragma once

#include "orvapp/richtext/ETextWeight.h"
#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SColor.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/math/SVec3.h"
#include "orvcore/reflect/SObject.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SImage;
class STextLayouter;
struct STextLayoutedChar;

// Rich text: an ordered list of paragraphs, each an ordered list of nodes (styled text runs and inline
// images). The block owns its paragraphs and its layouter; a paragraph owns its nodes. Structural changes
// (adding or inserting paragraphs and nodes, fluent setters, setImage) do not mark the block: whoever
// makes them calls relayout. The plain setters that change what layout measures mark the block, and
// check_relayout lays it out again. User-interface thread only.
class STextBlock : public SObject {
public:
    class Paragraph;

    // The style of one span. A default style takes size, colour and font from the font collection's
    // defaults at the moment it is made.
    struct TextStyle {
        uint16_t m_size; // pixels at pixel scale 1
        SColor m_color;  // text colour
        U8String m_font; // family name in the font collection
        ETextWeight m_weight = ETextWeight::Normal;
        uint8_t m_italic = 0;
        uint8_t m_underline = 0;
        SColor m_background_color = SColor::Transparent; // transparent: none
        SColor m_shadow_color = SColor::Transparent;     // transparent: none
        SVec3 m_shadow_offset = SVec3(1.0f, 1.0f, 0.0f); // unscaled; x and y used
        float m_line_spacing = 1.0f;                     // factor on the height of the span's lines

        TextStyle();
        bool operator==(const TextStyle& other) const;
        bool operator!=(const TextStyle& other) const { return !(*this == other); }
    };

    // Base of span and image. m_type tells the concrete class (test it before converting).
    class Node {
    public:
        enum Type : int32_t { Bare = 0, SpanNode = 1, ImageNode = 2 };

        Node(const Node&) = default;
        Node& operator=(const Node&) = default;
        virtual ~Node() = default;

        // Deletes the node; nothing happens for null.
        static void destroy(Node* node) { delete node; }

        int32_t getType() const { return m_type; }
        Paragraph* getParagraph() const { return m_paragraph; }
        // Position in the paragraph's node list; all bits set when the node is in none.
        uint32_t getId() const;
        // The node after this one in its paragraph, else the first node of the next paragraph; null at the
        // end of the block or when the next paragraph has no nodes.
        Node* getNextNode() const;
        // The node before this one in its paragraph, else the last node of the previous paragraph; null at
        // the start of the block or when the previous paragraph has no nodes.
        Node* getPreviousNode() const;

        int32_t m_type = Bare;
        Paragraph* m_paragraph = nullptr; // the owning paragraph, null while in none
        int32_t m_first_char = 0;         // first laid-out character; written by every layout

    protected:
        Node() = default;
        // The block that holds the node's paragraph, or null.
        STextBlock* owningBlock() const;
    };

    // A run of text with one style.
    class Span : public Node {
    public:
        // A new span with the text; with a source, a copy of the source (styles, hyperlink, text hash,
        // paragraph pointer) whose text is then replaced without touching the hash.
        static Span* Create(const U8String& text, const Span* source = nullptr);
        static Span* CopyCreate(const Span* source);

        Span(const Span&) = default;
        Span& operator=(const Span&) = default;

        // Fluent setters: change the style only, never mark the block.
        Span& Text(const U8String& text);
        Span& Size(uint16_t size);
        Span& Font(const U8String& font);
        Span& Weight(ETextWeight weight);
        Span& Italic(bool italic);
        Span& Underline(bool underline);
        Span& LineSpacing(float spacing);
        Span& Color(const SColor& color);
        Span& BackgroundColor(const SColor& color);
        Span& Shadow(const SColor& color, const SVec3& offset);
        Span& HRef(const U8String& href);
        Span& Style(const TextStyle& style);

        // Plain setters. setText marks the block when the text hash changes; the size, font, weight, italic,
        // underline and line-spacing setters mark it when the value differs from what the block was last
        // told about; the colour, shadow and hyperlink setters never mark it.
        void setText(const U8String& text);
        void setSize(uint16_t size);
        void setFont(const U8String& font);
        void setWeight(ETextWeight weight);
        void setItalic(bool italic);
        void setUnderline(bool underline);
        void setLineSpacing(float spacing);
        void setColor(const SColor& color);
        void setBackgroundColor(const SColor& color);
        void setShadow(const SColor& color, const SVec3& offset);
        void setHRef(const U8String& href);

        U8String getText() const { return m_text; }
        U8String& getTextRef() { return m_text; }
        const U8String& getTextRef() const { return m_text; }
        uint16_t getSize() const { return m_style.m_size; }
        U8String getFont() const { return m_style.m_font; }
        ETextWeight getWeight() const { return m_style.m_weight; }
        bool getItalic() const { return m_style.m_italic != 0; }
        bool getUnderline() const { return m_style.m_underline != 0; }
        float getLineSpacing() const { return m_style.m_line_spacing; }
        SColor getColor() const { return m_style.m_color; }
        SColor getBackgroundColor() const { return m_style.m_background_color; }
        SColor getShadowColor() const { return m_style.m_shadow_color; }
        SVec3 getShadowOffset() const { return m_style.m_shadow_offset; }
        U8String getHRef() const { return m_href; }
        bool isHyperlink() const { return m_is_hyperlink != 0; }
        TextStyle& getStyle() { return m_style; }
        const TextStyle& getStyle() const { return m_style; }
        uint32_t getTextHash() const { return m_text_hash; }

        // h = h * 131 + byte over the UTF-8 bytes taken as signed 8-bit values, wrapping at 32 bits; the low
        // 31 bits.
        static uint32_t TextHash(const U8String& text);

    private:
        explicit Span(const U8String& text);

        // Stores `value` into the style field; when it differs from the laid-out copy, marks the block and
        // updates the copy.
        template <typename T> void setMarking(T TextStyle::*field, const T& value);

        U8String m_text;
        uint8_t m_is_hyperlink = 0;
        U8String m_href;
        TextStyle m_style;        // what layout and drawing use
        TextStyle m_layout_style; // what the block was last told about; never drawn
        uint32_t m_text_hash = 0; // of the text as last stored by setText
    };

    // An inline image. A null image shows nothing and takes no room.
    class Image : public Node {
    public:
        // Room an image takes in a line, in pixels at the block's pixel scale.
        struct Metrics {
            float m_advance = 0.0f;   // bitmap width * scale + 2
            int16_t m_height = 0;     // bitmap height * scale, rounded
            float m_bearing_x = 1.0f; // always 1
            float m_bearing_y = 0.0f; // bitmap height * scale
        };

        // A new image node with white tint; the image is not owned.
        static Image* Create(SImage* image);
        // A copy that shares the SImage.
        static Image* CopyCreate(const Image* source);

        Image(const Image&) = default;
        Image& operator=(const Image&) = default;

        Image& Color(const SColor& color);
        void setColor(const SColor& color) { m_color = color; }
        SColor getColor() const { return m_color; }
        void setImage(SImage* image) { m_image = image; }
        SImage* getImage() const { return m_image; }
        // The bitmap's width and height in pixels, unscaled; 0 x 0 without an image.
        SSize getSize() const;
        // Needs the node to sit in a paragraph of a block (scale 1 otherwise).
        Metrics getMetrics() const;

        // The resource name the image was read under from XML (kept even when it failed to load), which
        // the XML writer writes back; empty for images placed by code.
        const U8String& getSource() const { return m_source; }
        void setSource(const U8String& source) { m_source = source; }

    private:
        explicit Image(SImage* image);

        SImage* m_image = nullptr; // not owned
        SColor m_color = SColor::White;
        U8String m_source;
    };

    // An ordered list of nodes, owned, with an alignment.
    class Paragraph {
    public:
        // A default paragraph (left, centre limits on, no nodes, no block); with a source, a paragraph with
        // the source's alignment, centre limits and first character, but no nodes: nodes have one owner.
        static Paragraph* Create(const Paragraph* source = nullptr);
        // Deletes the paragraph with its nodes; nothing happens for null.
        static void destroy(Paragraph* paragraph) { delete paragraph; }

        Paragraph(const Paragraph&) = delete;
        Paragraph& operator=(const Paragraph&) = delete;
        ~Paragraph();

        // Set the node's paragraph and append (insert before `index`; an index past the end appends).
        void addNode(Node* node);
        Paragraph& operator+(Node& node);
        void insertNode(uint32_t index, Node* node);
        // Only move pointers: the nodes' paragraph pointers are left as they are.
        void appendNodes(const SArray<Node*>& nodes);
        void clearNodes() { m_nodes.clear(); }
        // The node at the index, null when the index is out of range.
        Node* getNode(uint32_t index) const;
        const SArray<Node*>& getNodes() const { return m_nodes; }
        SArray<Node*>& getNodesRef() { return m_nodes; }

        // Position in the block's paragraph list; all bits set when in none.
        uint32_t getId() const;
        STextBlock* getBlock() const { return m_block; }
        void setBlock(STextBlock* block) { m_block = block; }

        Paragraph& Align(ETextAlign align);
        Paragraph& CenterAlignedLimits(bool limits);
        // Marks the block when the value changes.
        void setAlign(ETextAlign align);
        void setCenterAlignedLimits(bool limits) { m_center_aligned_limits = limits ? 1 : 0; }
        ETextAlign getAlign() const { return m_align; }
        bool isCenterAlignedLimits() const { return m_center_aligned_limits != 0; }

        int32_t m_first_char = 0; // first laid-out character; written by every layout

    private:
        Paragraph() = default;

        uint8_t m_center_aligned_limits = 1; // when centring, never shift a line left of the box
        ETextAlign m_align = ETextAlign::Left;
        SArray<Node*> m_nodes;         // owned
        STextBlock* m_block = nullptr; // the owning block, null while in none
    };

    struct TextRange {
        uint32_t m_begin = 0;
        uint32_t m_end = 0;
    };

    STextBlock();
    // Blocks own their paragraphs and layouter: copying would give them two owners.
    STextBlock(const STextBlock&) = delete;
    STextBlock& operator=(const STextBlock&) = delete;
    ~STextBlock() override;

    // Deletes every paragraph with its nodes and clears the layout; settings, bound and selection stay.
    void clear();

    void addParagraph(Paragraph* paragraph);
    // Inserts before `index`; an index past the end appends.
    void insertParagraph(uint32_t index, Paragraph* paragraph);
    STextBlock& operator<<(Paragraph& paragraph);
    // The paragraph at the index, null when the index is out of range.
    Paragraph* getParagraph(int index) const;
    SArray<Paragraph*> getParagraphs() const { return m_paragraphs; }
    const SArray<Paragraph*>& getParagraphsRef() const { return m_paragraphs; }

    // Settings. None marks the block: size, wrap and pixel scale are caught by check_relayout; mask
    // character, minimum font size and selection take effect at the next relayout.
    void setSize(const SSize& size) { m_size = size; }
    SSize getSize() const { return m_size; }
    SSize getBound() const { return m_bound; } // extent of the last layout in pixels
    void setAutoWarp(bool wrap) { m_auto_warp = wrap ? 1 : 0; }
    bool isAutoWarp() const { return m_auto_warp != 0; }
    void setDpi(float scale) { m_dpi = scale; }
    float getDpi() const { return m_dpi; }
    void setMaskChar(char16_t mask) { m_mask_char = mask; }
    char16_t getMaskChar() const { return m_mask_char; }
    void setMinimumFontSize(uint16_t size) { m_minimum_font_size = size; }
    uint16_t getMinimumFontSize() const { return m_minimum_font_size; }
    void setOptimize(bool optimize) { m_optimize = optimize ? 1 : 0; }
    bool isOptimizeEnabled() const { return m_optimize != 0; }
    // Stores the smaller index as begin and the larger as end.
    void setSelectedRange(uint32_t first, uint32_t second);
    TextRange getSelectedRange() const { return {m_selected_begin, m_selected_end}; }
    void setSelectedColor(const SColor& color) { m_selected_color = color; }
    SColor getSelectedColor() const { return m_selected_color; }
    void setHlinkHoverColor(const SColor& color) { m_hlink_hover_color = color; }
    SColor getHlinkHoverColor() const { return m_hlink_hover_color; }
    void setImageSelectedTintColor(const SColor& color) { m_image_selected_tint_color = color; }
    SColor getImageSelectedTintColor() const { return m_image_selected_tint_color; }
    STextLayouter* getLayouter() const { return m_layouter; }
    bool needsRelayout() const { return m_need_relayout != 0; }
    void markRelayout() { m_need_relayout = 1; }

    // Lays out now, without recording the layout state.
    void relayout();
    // Lays out when something changed since the last check_relayout: a marking setter, the box size, the
    // wrap setting, the pixel scale, or the glyph cache's generation. Drawing calls it first.
    void check_relayout();

    // The XML form, paragraphs and nodes in list order.
    U8String serialize() const;
    // Replaces the content with the XML form; on success lays out and returns true, on failure returns false
    // and leaves the block empty.
    bool deserialize(const U8String& xml);

    // Whether a laid-out character, moved by `offset`, reaches into a drawing target of the given size in
    // pixels (drawing passes its graphics' size): strictly inside on every side, by the glyph's metric box or
    // the image's room.
    static bool CheckCharVisible(const STextLayoutedChar& character, const SVec2& offset, const STextBlock* block,
                                 const SSize& target);

protected:
    friend class STextLayouter;

    uint32_t m_selected_begin = 0;
    uint32_t m_selected_end = 0;
    SColor m_selected_color = SColor(0, 128, 255, 120);
    SColor m_hlink_hover_color = SColor(0, 84, 251, 255);
    SColor m_image_selected_tint_color = SColor(165, 209, 255, 255);
    SArray<Paragraph*> m_paragraphs; // owned
    STextLayouter* m_layouter = nullptr;
    char16_t m_mask_char = 0; // when not 0, every character but line feed is laid out as this one
    uint8_t m_auto_warp = 0;  // break lines at the box width
    SSize m_size = SSize(100, 100);
    SSize m_bound;
    float m_dpi = 1.0f;
    uint8_t m_optimize = 1;
    uint16_t m_minimum_font_size = 0;
    SSize m_laid_out_size;
    float m_laid_out_dpi = 0.0f;
    uint8_t m_laid_out_auto_warp = 0;
    uint32_t m_laid_out_glyph_generation = 0;
    uint8_t m_need_relayout = 0;
};

} // namespace Orv
