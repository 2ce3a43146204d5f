#include "orvapp/richtext/STextLayouter.h"

#include "orvapp/image/SImage.h"
#include "orvapp/platform/PlatformMemory.h"
#include "orvapp/richtext/STextServices.h"
#include "orvcore/string/SUtf8.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Orv {

namespace {

constexpr int32_t PenLimit = std::numeric_limits<int32_t>::max() - 1;

// The value truncated toward zero and held inside the 32-bit range; NaN gives `fallback`.
int32_t ToInt32(double value, int32_t fallback = 0) {
    if (std::isnan(value)) {
        return fallback;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// a + b held inside the 32-bit range (the pen moves by it on every character: integer work only).
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The code point of one character of the text; U+FFFD for bytes that are not well-formed UTF-8.
char32_t DecodeUtf8(const u8char_ptr& character) {
    uint8_t size = 0;
    return SUtf8::Decode(character.ptr, character.ptr + character.size, &size);
}

// The slot a glyph key starts its probe at (a multiplicative hash of both words).
uint32_t GlyphSlotHash(uint32_t key, uint32_t style) {
    uint32_t h = key * 0x9E3779B1u ^ style * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

SRectF EmptyRect() {
    return SRectF(FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN);
}

void Cover(SRectF& rect, float left, float top, float right, float bottom) {
    rect.left = std::min(rect.left, left);
    rect.top = std::min(rect.top, top);
    rect.right = std::max(rect.right, right);
    rect.bottom = std::max(rect.bottom, bottom);
}

// A span style's glyph style: size x scale rounded (1.0 keeps the size), strength 0 / 64 / 192 for normal /
// bold / lighter, the font's id (255 when unknown), italic 8 or 0.
SGlyphStyle GlyphStyle(uint16_t size, ETextWeight weight, bool italic, const U8String& font, float scale,
                       STextGlyphSource* source) {
    SGlyphStyle glyphStyle;
    if (scale == 1.0f) {
        glyphStyle.pixelSize = size;
    } else {
        const double scaled = std::round(static_cast<double>(size) * static_cast<double>(scale));
        glyphStyle.pixelSize = !(scaled > 0.0) ? 0 : scaled >= 65535.0 ? 65535 : static_cast<uint16_t>(scaled);
    }
    switch (weight) {
    case ETextWeight::Bold:
        glyphStyle.strength = 64;
        break;
    case ETextWeight::Lighter:
        glyphStyle.strength = static_cast<int8_t>(192 - 256); // the byte 192
        break;
    default:
        glyphStyle.strength = 0;
        break;
    }
    glyphStyle.fontId = source != nullptr ? source->findFont(font) : 255;
    glyphStyle.italic = italic ? 8 : 0;
    return glyphStyle;
}

} // namespace

// ---- STextLayouter ----

STextLayouter::STextLayouter(STextBlock* block) : m_block(block) {}

STextLayouter::~STextLayouter() {
    for (FillRect* rect : m_fill_rect_pool) {
        delete rect;
    }
    for (HitRect* rect : m_hit_rect_pool) {
        delete rect;
    }
}

STextLayouter::FillRect* STextLayouter::newFillRect(const SRectF& rect, const SColor& color) {
    if (m_fill_rects_used == static_cast<uint32_t>(m_fill_rect_pool.size())) {
        m_fill_rect_pool.append(new FillRect);
    }
    FillRect* record = m_fill_rect_pool[m_fill_rects_used++];
    *record = FillRect{rect, color};
    return record;
}

STextLayouter::HitRect* STextLayouter::newHitRect(STextBlock::Span* span, const SRectF& rect) {
    if (m_hit_rects_used == static_cast<uint32_t>(m_hit_rect_pool.size())) {
        m_hit_rect_pool.append(new HitRect);
    }
    HitRect* record = m_hit_rect_pool[m_hit_rects_used++];
    *record = HitRect{span, rect};
    return record;
}

SGlyphData* STextLayouter::glyphFor(char32_t character, const SGlyphStyle& style, STextGlyphSource* source) {
    // Code points beyond Unicode share one key: the fonts draw them all as U+FFFD.
    const uint32_t key = std::min<uint32_t>(character, 0x110000) | (uint32_t{style.italic} << 24);
    const uint32_t styleKey = style.key();
    if (!m_glyph_slots.empty()) {
        const auto mask = static_cast<uint32_t>(m_glyph_slots.size() - 1);
        for (uint32_t i = GlyphSlotHash(key, styleKey) & mask;; i = (i + 1) & mask) {
            const GlyphSlot& slot = m_glyph_slots[i];
            if (slot.m_key == key && slot.m_style == styleKey) {
                return slot.m_glyph;
            }
            if (slot.m_key == FreeSlot) {
                break;
            }
        }
    }
    STextGlyphRef glyph = source->getGlyph(character, style);
    SGlyphData* const held = glyph.get();
    if (glyph) {
        m_held_glyphs.push_back(std::move(glyph));
    }
    insertGlyphSlot(GlyphSlot{key, styleKey, held});
    return held;
}

void STextLayouter::insertGlyphSlot(const GlyphSlot& slot) {
    if ((m_glyph_slots_used + 1) * 2 > m_glyph_slots.size()) {
        // Doubled (a small block starts at 32): the table stays at most half full, so probes stay short.
        std::vector<GlyphSlot> old(std::max<size_t>(32, m_glyph_slots.size() * 2));
        old.swap(m_glyph_slots);
        m_glyph_slots_used = 0;
        for (const GlyphSlot& kept : old) {
            if (kept.m_key != FreeSlot) {
                insertGlyphSlot(kept);
            }
        }
    }
    const auto mask = static_cast<uint32_t>(m_glyph_slots.size() - 1);
    uint32_t i = GlyphSlotHash(slot.m_key, slot.m_style) & mask;
    while (m_glyph_slots[i].m_key != FreeSlot) {
        i = (i + 1) & mask;
    }
    m_glyph_slots[i] = slot;
    ++m_glyph_slots_used;
}

STextGlyphSource* STextLayouter::getGlyphSource() const {
    return m_glyph_source != nullptr ? m_glyph_source : STextGlyphSource::Default();
}

void STextLayouter::layout() {
    LayoutEngine engine(this);
    engine.run();
}

void STextLayouter::clear() {
    m_chars.setGrowth(200);
    m_chars.clear();
    m_lines.clear();
    m_fill_rects.clear();
    m_hit_rects.clear();
    m_selection_rects.clear();
    m_fill_rects_used = 0;
    m_hit_rects_used = 0;
    std::fill(m_glyph_slots.begin(), m_glyph_slots.end(), GlyphSlot{});
    m_glyph_slots_used = 0;
    m_held_glyphs.clear();
}

// ---- LayoutEngine ----

STextLayouter::LayoutEngine::LayoutEngine(STextLayouter* layouter)
    : m_metrics_runs(layouter->m_metrics_runs), m_layouter(layouter), m_block(layouter->getBlock()),
      m_source(layouter->getGlyphSource()) {}

float STextLayouter::LayoutEngine::scale() const {
    return m_block->m_dpi;
}

SGlyphStyle STextLayouter::LayoutEngine::makeGlyphStyle(const STextBlock::TextStyle& style, float scale,
                                                        STextGlyphSource* source) {
    return GlyphStyle(style.m_size, style.m_weight, style.m_italic != 0, style.m_font, scale, source);
}

bool STextLayouter::LayoutEngine::run() {
    m_layouter->clear();
    m_metrics_runs.clear();
    m_metrics_runs.setGrowth(200); // a list of one run must not regrow on every layout
    m_run_cursor = 0;
    // Every character of a span lays out as one entry at most, and every paragraph and the end add one:
    // the list is sized to that once (see pushChar) instead of doubling its way up to a long text.
    uint64_t expected = 1;
    for (const STextBlock::Paragraph* paragraph : m_block->m_paragraphs) {
        expected += 1;
        for (const STextBlock::Node* node : paragraph->getNodes()) {
            if (node != nullptr && node->m_type == STextBlock::Node::SpanNode) {
                // Text that is not UTF-8 counts no characters and is walked byte by byte.
                const U8String& text = static_cast<const STextBlock::Span*>(node)->getTextRef();
                expected += text.len() > 0 ? text.len() : text.size() - 1;
            } else {
                expected += 1;
            }
        }
    }
    m_expected_chars = static_cast<uint32_t>(std::min<uint64_t>(expected, std::numeric_limits<int32_t>::max() / 2));

    m_block->m_bound = SSize(0, 0);
    m_pen = SPoint2(0, 0);
    m_line_begin = 0;
    m_line_spacing = 1.0f;
    m_line_ascender = 0;
    m_line_descender = 0;
    m_line_width = 0;
    m_line_paragraph = nullptr;
    m_paragraph = nullptr;
    m_node = nullptr;

    // The empty glyph marks paragraph breaks and the end of the text. The default style's glyph styles
    // are made from the font collection's defaults directly: a TextStyle would copy the font name on
    // every layout.
    const U8String& defaultFont = STextServices::DefaultFontNameRef();
    const SGlyphStyle emptyStyle =
        GlyphStyle(m_block->m_minimum_font_size, ETextWeight::Normal, false, defaultFont, scale(), m_source);
    m_empty_glyph = m_layouter->glyphFor(0, emptyStyle, m_source);

    if (m_block->m_minimum_font_size > 0) {
        setMetrics(m_source->getGlobalMetrics(emptyStyle.fontId, emptyStyle.pixelSize));
        m_line_ascender = std::max<int16_t>(0, m_metrics.ascender);
        m_line_descender = std::min<int16_t>(0, m_metrics.descender);
    } else {
        // Lines that no span starts (an empty block, lines of images only) take the default font's
        // metrics when they break; the first line stays 0 tall until something measures it.
        const SGlyphStyle defaultStyle =
            GlyphStyle(STextServices::DefaultFontSize(), ETextWeight::Normal, false, defaultFont, scale(), m_source);
        setMetrics(m_source->getGlobalMetrics(defaultStyle.fontId, defaultStyle.pixelSize));
    }

    for (STextBlock::Paragraph* paragraph : m_block->m_paragraphs) {
        m_paragraph = paragraph;
        if (m_line_paragraph == nullptr) {
            m_line_paragraph = paragraph;
        }
        paragraph->m_first_char = static_cast<int32_t>(m_layouter->m_chars.size());
        for (STextBlock::Node* node : paragraph->getNodesRef()) {
            if (node == nullptr) {
                continue; // appendNodes takes whatever it is given
            }
            m_node = node;
            node->m_first_char = static_cast<int32_t>(m_layouter->m_chars.size());
            if (node->m_type == STextBlock::Node::SpanNode) {
                layoutSpan();
            } else if (node->m_type == STextBlock::Node::ImageNode) {
                layoutImage();
            }
        }
    }

    // The end entry is recorded whatever the pen's position, so that a layout always holds one character.
    pushChar(m_empty_glyph);
    flushLine();
    return true;
}

void STextLayouter::LayoutEngine::layoutSpan() {
    auto* span = static_cast<STextBlock::Span*>(m_node);
    const SGlyphStyle style = makeGlyphStyle(span->getStyle(), scale(), m_source);
    setMetrics(m_source->getGlobalMetrics(style.fontId, style.pixelSize));
    const char16_t mask = m_block->m_mask_char;
    const U8String& text = span->getTextRef();
    // ASCII glyphs of the span, looked up once each: most text is mostly ASCII.
    SGlyphData* ascii[128];
    uint64_t asciiKnown[2] = {0, 0};
    for (auto it = text.begin(); it != text.end(); ++it) {
        // One laid-out character per code point (beyond U+FFFF too), as the text counts its characters.
        const u8char_ptr character = *it;
        const auto lead = static_cast<uint8_t>(character.ptr[0]);
        const char32_t code = character.size == 1 && lead < 0x80 ? char32_t{lead} : DecodeUtf8(character);
        m_char = (mask != 0 && code != U'\n') ? char32_t{mask} : code;
        if (m_char < 128) {
            const uint64_t bit = uint64_t{1} << (m_char & 63);
            uint64_t& known = asciiKnown[m_char >> 6];
            if ((known & bit) == 0) {
                ascii[m_char] = m_layouter->glyphFor(m_char, style, m_source);
                known |= bit;
            }
            m_glyph = ascii[m_char];
        } else {
            m_glyph = m_layouter->glyphFor(m_char, style, m_source);
        }
        if (m_glyph != nullptr) {
            placeGlyph();
        }
    }
    m_glyph = nullptr;
}

void STextLayouter::LayoutEngine::setMetrics(const SGlyphCache::GlobalMetrics& metrics) {
    m_metrics = metrics;
    m_metrics_changed = true;
}

bool STextLayouter::LayoutEngine::appendChar(SGlyphData* glyph) {
    if (m_pen.y >= PenLimit) {
        return false;
    }
    pushChar(glyph);
    return true;
}

void STextLayouter::LayoutEngine::pushChar(SGlyphData* glyph) {
    SArray<LayoutedChar>& chars = m_layouter->m_chars;
    const auto index = static_cast<uint32_t>(chars.size());
    if (index + 1 >= chars.capacity()) {
        // The next append grows the list. A step grows it at most 655-fold, so a long text may need
        // two: the first goes only as far as the second needs to reach the expected size, which keeps
        // the characters copied on the way to a few thousand.
        const double capacity = std::max(1.0, static_cast<double>(chars.capacity()));
        const double target = static_cast<double>(m_expected_chars) + 2.0;
        const double reach = capacity * 655.35;
        const double stepTo = target <= reach ? target : std::max(std::ceil(target / 655.0) + 1.0, capacity + 1.0);
        const double percent = std::ceil(100.0 * stepTo / capacity) + 1.0;
        chars.setGrowth(static_cast<uint16_t>(std::clamp(percent, 200.0, 65535.0)));
        LayoutedChar character;
        character.m_node = m_node;
        character.m_x = m_pen.x;
        character.m_y = m_pen.y;
        character.m_glyph = glyph;
        chars.append(character);
        // A long text's list is many megabytes of fresh memory, written once in order.
        PlatformMemory::AdviseLargePages(chars.data(), static_cast<size_t>(chars.capacity()) * sizeof(LayoutedChar));
    } else {
        // In place: the slot past the count is made and filled without a temporary copy.
        LayoutedChar& slot = chars[index];
        slot.m_node = m_node;
        slot.m_x = m_pen.x;
        slot.m_y = m_pen.y;
        slot.m_glyph = glyph;
    }
    if (!m_metrics_changed) {
        return; // the metrics only change with the span
    }
    m_metrics_changed = false;
    const MetricsRun* last =
        m_metrics_runs.empty() ? nullptr : &m_metrics_runs[static_cast<unsigned>(m_metrics_runs.size() - 1)];
    if (last == nullptr || last->m_metrics.ascender != m_metrics.ascender ||
        last->m_metrics.descender != m_metrics.descender ||
        last->m_metrics.underlinePosition != m_metrics.underlinePosition ||
        last->m_metrics.underlineThickness != m_metrics.underlineThickness) {
        m_metrics_runs.append({index, m_metrics});
    }
}

const SGlyphCache::GlobalMetrics& STextLayouter::LayoutEngine::metricsAt(uint32_t index) {
    // Lines are flushed in order and walked forward, so the cursor only moves on.
    const auto count = static_cast<uint32_t>(m_metrics_runs.size());
    while (m_run_cursor + 1 < count && m_metrics_runs[m_run_cursor + 1].m_first <= index) {
        ++m_run_cursor;
    }
    return m_metrics_runs[m_run_cursor].m_metrics;
}

void STextLayouter::LayoutEngine::breakParagraph() {
    pushChar(m_empty_glyph);
    m_node->m_first_char += 1;
    m_paragraph->m_first_char += 1;
    newLine();
}

int32_t STextLayouter::LayoutEngine::tabStopAfter(int32_t x, const SGlyphData* glyph) const {
    // Tab stops every 4 x the pixel size; a size of 0 counts as 1 so that the stop is never 0 wide.
    const int32_t size = glyph != nullptr ? std::max<int32_t>(1, glyph->pixelSize()) : 1;
    const int32_t stop = 4 * size;
    return ToInt32((static_cast<double>(x / stop) + 1.0) * stop);
}

void STextLayouter::LayoutEngine::placeGlyph() {
    const bool lineHasChars = m_layouter->m_chars.size() > static_cast<int>(m_line_begin);
    if (m_line_paragraph != m_paragraph) {
        breakParagraph();
    } else if (m_block->m_auto_warp != 0 && m_char != U'\n' && lineHasChars) {
        // Only a line that already holds a character breaks: a character wider than the box takes a line
        // of its own instead of leaving an empty one above it.
        const int32_t width = m_char == U'\t' ? 0 : m_glyph->advance;
        if (static_cast<int64_t>(m_pen.x) + width > m_block->m_size.width) {
            newLine();
        }
    }
    if (!appendChar(m_glyph)) {
        return;
    }
    if (m_char == U'\n') {
        newLine();
        return;
    }
    if (m_char == U'\t') {
        m_pen.x = tabStopAfter(m_pen.x, m_glyph);
    } else {
        m_pen.x = SaturatingAdd(m_pen.x, m_glyph->advance);
    }
    updateLineMetrics();
}

void STextLayouter::LayoutEngine::layoutImage() {
    auto* image = static_cast<STextBlock::Image*>(m_node);
    if (image->getImage() == nullptr) {
        return;
    }
    const STextBlock::Image::Metrics metrics = image->getMetrics();
    const bool lineHasChars = m_layouter->m_chars.size() > static_cast<int>(m_line_begin);
    if (m_line_paragraph != m_paragraph) {
        breakParagraph();
    } else if (m_block->m_auto_warp != 0 && lineHasChars &&
               static_cast<double>(m_pen.x) + metrics.m_advance > m_block->m_size.width) {
        newLine();
    }
    // The image character carries a space glyph: code 32 makes it a word separator for selection.
    m_char = U' ';
    m_glyph = m_layouter->glyphFor(U' ', SGlyphStyle{0, 0, 0, 0}, m_source);
    if (!appendChar(m_glyph)) {
        m_glyph = nullptr;
        return;
    }
    m_pen.x = ToInt32(static_cast<double>(m_pen.x) + metrics.m_advance, m_pen.x);
    m_line_ascender = std::max(m_line_ascender, metrics.m_height);
    updateLineMetrics();
    m_glyph = nullptr;
}

void STextLayouter::LayoutEngine::updateLineMetrics() {
    m_line_ascender = std::max(m_line_ascender, m_metrics.ascender);
    m_line_descender = std::min(m_line_descender, m_metrics.descender);
    m_line_width = std::max(m_line_width, m_pen.x);
    if (m_node != nullptr && m_node->m_type == STextBlock::Node::SpanNode) {
        // NaN never wins this comparison.
        m_line_spacing = std::max(m_line_spacing, static_cast<STextBlock::Span*>(m_node)->getLineSpacing());
    }
}

void STextLayouter::LayoutEngine::newLine() {
    flushLine();
    const double height = static_cast<double>(m_line_ascender) - static_cast<double>(m_line_descender);
    m_pen.y = ToInt32(height * static_cast<double>(m_line_spacing) + static_cast<double>(m_pen.y), m_pen.y);
    m_pen.x = 0;
    m_line_width = 0;
    m_line_spacing = 1.0f;
    m_line_ascender = m_metrics.ascender;
    m_line_descender = m_metrics.descender;
    m_line_begin = static_cast<uint32_t>(m_layouter->m_chars.size());
    m_line_paragraph = m_paragraph;
}

void STextLayouter::LayoutEngine::flushLine() {
    const int32_t ascender = m_line_ascender;
    const int32_t descender = m_line_descender;
    const float lineHeight = static_cast<float>(ascender - descender);
    STextBlock* block = m_block;
    block->m_bound.height =
        std::max(block->m_bound.height, ToInt32(static_cast<double>(m_pen.y) + ascender - descender));

    const float pixelScale = scale();
    const int32_t boxWidth = block->m_size.width;
    int32_t alignOffset = 0;
    if (m_line_paragraph != nullptr) {
        switch (m_line_paragraph->getAlign()) {
        case ETextAlign::Center:
            alignOffset = boxWidth / 2 - m_line_width / 2;
            if (m_line_paragraph->isCenterAlignedLimits()) {
                alignOffset = std::max(alignOffset, 0);
            }
            break;
        case ETextAlign::Right:
            alignOffset = std::max(SaturatingAdd(boxWidth, -m_line_width), 0);
            break;
        default:
            break;
        }
    }
    const auto offset = static_cast<float>(alignOffset);

    SRectF lineRect = EmptyRect();
    const STextBlock::Node* runNode = nullptr;
    double lineRight = -std::numeric_limits<double>::infinity();
    FillRect* background = nullptr;
    FillRect* underline = nullptr;
    HitRect* hit = nullptr;
    FillRect* selection = nullptr;

    SArray<LayoutedChar>& chars = m_layouter->m_chars;
    const auto count = static_cast<uint32_t>(chars.size());
    const auto lineIndex = static_cast<int32_t>(m_layouter->m_lines.size());
    for (uint32_t i = m_line_begin; i < count; ++i) {
        LayoutedChar& character = chars[i];
        STextBlock::Node* node = character.m_node;
        const float x = static_cast<float>(character.m_x);
        const float y = static_cast<float>(character.m_y);

        // a. Measures of the character.
        float advance = 0.0f;
        float bearingX = 0.0f;
        float bearingY = 0.0f;
        if (character.m_glyph) {
            advance = character.m_glyph->advance;
            bearingX = character.m_glyph->bearingX;
            bearingY = character.m_glyph->bearingY;
        }
        const char32_t code = character.m_glyph ? character.m_glyph->character : char32_t{0};
        if (code == U'\t') { // only glyph entries carry a tab: breaks and the end carry 0, images a space
            advance = static_cast<float>(tabStopAfter(character.m_x, character.m_glyph) - character.m_x);
        }
        if (node != nullptr && node->m_type == STextBlock::Node::ImageNode) {
            const SSize size = static_cast<STextBlock::Image*>(node)->getSize();
            advance = static_cast<float>(size.width) * pixelScale + 2.0f;
            bearingX = 1.0f;
            bearingY = static_cast<float>(size.height) * pixelScale;
        }
        if (code == U'\n') {
            advance = 4.0f * pixelScale;
        } else if (code == 0) {
            advance = 0.0f;
        }

        // c. Decoration runs: one node on one line. A node's style is looked at once where its run starts.
        const bool runStart = i == m_line_begin || node != runNode;
        if (runStart) {
            runNode = node;
            background = nullptr;
            underline = nullptr;
            hit = nullptr;
        }
        if (runStart && node != nullptr && node->m_type == STextBlock::Node::SpanNode) {
            auto* span = static_cast<STextBlock::Span*>(node);
            const STextBlock::TextStyle& style = span->getStyle();
            if (style.m_background_color != SColor::Transparent) {
                background = m_layouter->newFillRect(EmptyRect(), style.m_background_color);
                m_layouter->m_fill_rects.append(background);
            }
            if (style.m_underline != 0) {
                underline = m_layouter->newFillRect(EmptyRect(), style.m_color);
                m_layouter->m_fill_rects.append(underline);
            }
            if (span->isHyperlink()) {
                hit = m_layouter->newHitRect(span, EmptyRect());
                m_layouter->m_hit_rects.append(hit);
            }
        }

        // d. Selection: one rectangle per line.
        if (i >= block->m_selected_begin && i < block->m_selected_end) {
            if (selection == nullptr) {
                selection = m_layouter->newFillRect(EmptyRect(), block->m_selected_color);
                m_layouter->m_selection_rects.append(selection);
            }
        } else {
            selection = nullptr;
        }

        // e. Extents.
        const float left = x + offset;
        const float right = x + advance + offset;
        const float bottom = y + lineHeight;
        if (hit != nullptr) {
            Cover(hit->m_rect, left, y, right, bottom);
        }
        if (background != nullptr) {
            Cover(background->m_rect, left, y, right, bottom);
        }
        if (selection != nullptr) {
            Cover(selection->m_rect, left, y, right, bottom);
        }
        if (underline != nullptr) {
            SRectF& rect = underline->m_rect;
            rect.left = std::min(rect.left, left);
            rect.right = std::max(rect.right, right);
            rect.top = std::min(rect.top, y + static_cast<float>(ascender - metricsAt(i).underlinePosition));
            const float size = character.m_glyph ? static_cast<float>(character.m_glyph->pixelSize()) : 0.0f;
            rect.bottom = std::max(rect.bottom, rect.top + pixelScale * std::max(size / 20.0f, 0.9f));
        }
        Cover(lineRect, left, y, right, y + lineHeight * m_line_spacing);

        // f. Bound (taken once for the line below).
        lineRight = std::max(lineRight, static_cast<double>(x) + advance + offset);

        // g. Final position: the glyph's top-left, with the baseline at line top + ascender.
        character.m_x = ToInt32(static_cast<double>(bearingX) + offset + x, character.m_x);
        character.m_y = ToInt32(static_cast<double>(ascender) - bearingY + y, character.m_y);
        character.m_line = lineIndex;
    }

    if (count > m_line_begin) {
        block->m_bound.width = std::max(block->m_bound.width, ToInt32(lineRight));
        LineInfo line;
        line.m_begin = m_line_begin;
        line.m_end = count;
        line.m_rect = lineRect;
        line.m_height = lineHeight;
        m_layouter->m_lines.append(line);
    }
}

} // namespace Orv
