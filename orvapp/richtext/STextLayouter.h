#pragma once

#include "orvapp/richtext/STextBlock.h"
#include "orvapp/richtext/STextGlyphSource.h"
#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SPoint2.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColor.h"

#include <cstdint>
#include <vector>

namespace Orv {

// One laid-out character. Positions are pixels in the block's space (origin top-left, y down). Positions
// are 32-bit: a long unwrapped line passes 32,767 pixels easily. The glyph is a plain pointer into the
// glyphs the layouter holds (see STextLayouter), so that a record stays small and copying it touches no
// reference count: a pasted text of millions of characters writes one record each.
struct STextLayoutedChar {
    STextBlock::Node* m_node = nullptr; // the node that produced it (see STextLayouter for break and end entries)
    int32_t m_x = 0;                    // while the line is open the pen x; once closed pen x + alignment + bearing x
    int32_t m_y = 0;                    // while open the line's top; once closed the glyph's (or image's) top
    int32_t m_line = 0;                 // index of its line, written when the line is closed
    SGlyphData* m_glyph = nullptr;      // held by the layouter until its next layout or clear; null: no glyph

    // index - the node's first character; -1 without a node.
    int32_t offsetInNode(int32_t index) const { return m_node != nullptr ? index - m_node->m_first_char : -1; }
};

// Turns a block's paragraphs into laid-out characters, lines and rectangles. Breaking is per character:
// with wrapping on, a line breaks before the first character that would pass the box width, whatever the
// script; line feeds and paragraph starts break too. A paragraph's first character after the first is
// preceded by a break entry (empty glyph, node of that character, offset -1) on the previous line; the text
// ends with an end entry, so a layout holds at least one character. The layouter holds every glyph its
// characters point to until it lays out again or is cleared, and asks the glyph source once per distinct
// code point and style of a layout. One per block; user-interface thread only.
class STextLayouter {
    // The font metrics in effect from a laid-out character on (they change with the span, not with the
    // character, so a layout keeps one record per change rather than one per character).
    struct MetricsRun {
        uint32_t m_first = 0;
        SGlyphCache::GlobalMetrics m_metrics;
    };

public:
    using LayoutedChar = STextLayoutedChar;

    struct LineInfo {
        uint32_t m_begin = 0;  // first character
        uint32_t m_end = 0;    // after the last character
        SRectF m_rect;         // the aligned characters' extent; bottom = top + height * line spacing
        float m_height = 0.0f; // ascender - descender, without line spacing
    };

    struct FillRect {
        SRectF m_rect; // left, top, right, bottom
        SColor m_color;
    };

    struct HitRect {
        STextBlock::Span* m_span = nullptr; // the hyperlink
        SRectF m_rect;
    };

    // The state of one layout run.
    class LayoutEngine {
    public:
        explicit LayoutEngine(STextLayouter* layouter);
        // The whole layout; true.
        bool run();

        // A span style as the glyph style the fonts take: size x scale rounded (1.0 keeps the size),
        // strength 0 / 64 / 192 for normal / bold / lighter, the font's id (255 when unknown), italic 8 or 0.
        static SGlyphStyle makeGlyphStyle(const STextBlock::TextStyle& style, float scale, STextGlyphSource* source);

    private:
        void layoutSpan();
        void layoutImage();
        void placeGlyph();
        void updateLineMetrics();
        void newLine();
        void flushLine();

        // Adds a character at the pen, when the pen is still inside the 32-bit range.
        bool appendChar(SGlyphData* glyph);
        // Appends a character of the current node at the pen to the laid-out characters, with the metrics
        // run it starts when the metrics changed.
        void pushChar(SGlyphData* glyph);
        // The metrics of the characters from now on.
        void setMetrics(const SGlyphCache::GlobalMetrics& metrics);
        // The metrics in effect at a laid-out character of the line being flushed.
        const SGlyphCache::GlobalMetrics& metricsAt(uint32_t index);
        // The break entry before a paragraph's first character, then a new line.
        void breakParagraph();
        int32_t tabStopAfter(int32_t x, const SGlyphData* glyph) const;
        float scale() const;

        // The layout's metrics runs; the layouter keeps the storage across layouts.
        SArray<MetricsRun>& m_metrics_runs;
        uint32_t m_run_cursor = 0;     // the run of the character flushLine looked at last
        uint32_t m_expected_chars = 0; // the characters the block's text makes, for sizing the list once
        STextBlock::Paragraph* m_paragraph = nullptr;
        SGlyphCache::GlobalMetrics m_metrics;
        bool m_metrics_changed = true; // since the last character: the next one may start a metrics run
        STextBlock::Node* m_node = nullptr;
        char32_t m_char = 0; // the current code point after masking
        SGlyphData* m_glyph = nullptr;
        SPoint2 m_pen; // where the next character starts; y is the current line's top
        STextBlock::Paragraph* m_line_paragraph = nullptr;
        int16_t m_line_ascender = 0;
        int16_t m_line_descender = 0;
        int32_t m_line_width = 0;
        float m_line_spacing = 1.0f;
        uint32_t m_line_begin = 0;
        SGlyphData* m_empty_glyph = nullptr;
        STextLayouter* m_layouter = nullptr;
        STextBlock* m_block = nullptr;
        STextGlyphSource* m_source = nullptr;
    };

    explicit STextLayouter(STextBlock* block);
    STextLayouter(const STextLayouter&) = delete;
    STextLayouter& operator=(const STextLayouter&) = delete;
    ~STextLayouter();

    // Lays the block out (STextBlock::relayout and check_relayout call this).
    void layout();
    // Empties every list and lets go of the glyphs (the storage stays).
    void clear();

    // The fonts used for measuring; null (the default) is the toolkit's glyph cache.
    void setGlyphSource(STextGlyphSource* source) { m_glyph_source = source; }
    STextGlyphSource* getGlyphSource() const;
    STextBlock* getBlock() const { return m_block; }

    SArray<LayoutedChar> m_chars;
    SArray<LineInfo> m_lines;
    SArray<FillRect*> m_fill_rects;      // span backgrounds and underlines, owned by the layouter's pool
    SArray<HitRect*> m_hit_rects;        // hyperlink areas, owned by the layouter's pool
    SArray<FillRect*> m_selection_rects; // selection fills, owned by the layouter's pool

private:
    // A glyph the layouter found for a code point in a style: one slot of an open-addressing table.
    struct GlyphSlot {
        uint32_t m_key = FreeSlot; // the code point, with the style's italic byte in the top 8 bits
        uint32_t m_style = 0;      // SGlyphStyle::key
        SGlyphData* m_glyph = nullptr;
    };
    static constexpr uint32_t FreeSlot = 0xFFFFFFFF;

    // The glyph of a code point in a style for this layout: asked of the source the first time, then held
    // and found again. Null when the source has none.
    SGlyphData* glyphFor(char32_t character, const SGlyphStyle& style, STextGlyphSource* source);
    SGlyphData* holdGlyph(char32_t character, const SGlyphStyle& style, STextGlyphSource* source);
    void insertGlyphSlot(const GlyphSlot& slot);

    // A fresh record from the pools. The records stay allocated across layouts, so that laying the same
    // text out again (every frame, while a selection is dragged) allocates nothing.
    FillRect* newFillRect(const SRectF& rect, const SColor& color);
    HitRect* newHitRect(STextBlock::Span* span, const SRectF& rect);

    STextBlock* m_block = nullptr;
    STextGlyphSource* m_glyph_source = nullptr;
    SArray<MetricsRun> m_metrics_runs;
    // Kept across layouts, so that laying the same text out again allocates nothing.
    std::vector<STextGlyphRef> m_held_glyphs; // what the characters' glyph pointers point to
    std::vector<GlyphSlot> m_glyph_slots;     // a power of two of slots, at most half used
    uint32_t m_glyph_slots_used = 0;
    SArray<FillRect*> m_fill_rect_pool; // owned
    SArray<HitRect*> m_hit_rect_pool;   // owned
    uint32_t m_fill_rects_used = 0;
    uint32_t m_hit_rects_used = 0;
};

} // namespace Orv
