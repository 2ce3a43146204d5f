/*
 * Editing behaviour of an edit block on top of the text block it extends: pointer positions are
 * hit-tested against the layouter's characters and lines, presses, drags and double clicks set the
 * caret and selection, and keys insert, move and delete. A position is an index into the
 * layouter's character array, so edits call relayout before positions are read again. The caret,
 * the anchor, the selected range, the pressed flag and the double-click timer are the state these
 * handlers share; tick drives drag selection and the timer. Copy, cut and paste go through
 * process-wide operations that SetClipboardOperations installs and that stay empty until then.
 */
#include "orvapp/richtext/STextEditBlock.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/richtext/STextLayouter.h"
#include "orvcore/string/SUtf8.h"

#include <algorithm>
#include <cmath>

namespace Orv {

namespace {

// Seconds after a single press during which a second press at the same place selects a word.
constexpr float DoubleClickSeconds = 0.2f;
// How far (units, on each axis) a second press may be from the first to count as a double click.
constexpr float DoubleClickDistance = 1.0f;

// A function-local static is built on first use, so it exists even when another translation unit
// installs operations during its own static initialisation. Its members start empty, so copy, cut
// and paste do nothing until operations are set.
STextEditBlock::ClipboardOperations& ClipboardOps() {
    static STextEditBlock::ClipboardOperations operations;
    return operations;
}

// A character without a glyph gives 0, which hitTest treats like a line feed when it closes a
// line.
char32_t GlyphCode(const STextLayoutedChar& character) {
    return character.m_glyph ? character.m_glyph->character : char32_t{0};
}

// Word separators for double-click selection: line feed, space (also every inline image, which carries a
// space glyph), comma and the full-width comma.
bool IsSeparator(const STextLayoutedChar& character) {
    // A glyphless entry is not a separator, so a word selection runs on over it.
    if (!character.m_glyph) {
        return false;
    }
    const char32_t code = character.m_glyph->character;
    return code == 0x000A || code == 0x0020 || code == 0x002C || code == 0xFF0C;
}

// The room to the next tab stop after the pen x, as layout places it: every 4 x the glyph's pixel size.
// The pen x is the position without bearing and without the line's alignment offset, which is where the
// line's rectangle begins (its first character starts at pen x 0).
float TabWidth(const STextLayoutedChar& character, float lineLeft) {
    // At least 1, so the stop is never 0 in the division below. Example: pixel size 16 gives stops
    // every 64; a pen x of 70 gives a next stop of 128 and a width of 58, and a pen x of exactly
    // 64 gives a full 64.
    const int32_t size = std::max<int32_t>(1, character.m_glyph->pixelSize());
    const int32_t stop = 4 * size;
    const int32_t penX = character.m_x - character.m_glyph->bearingX - static_cast<int32_t>(lineLeft);
    // Computed in 64 bits so that the product cannot overflow for a large pen x.
    const int64_t next = (static_cast<int64_t>(penX / stop) + 1) * stop;
    return static_cast<float>(next - penX);
}

// The width a character takes for hit testing: 0 for a line feed, the room to the next tab stop for a tab,
// the image's advance for an image, else the glyph's advance.
float HitWidth(const STextLayoutedChar& character, float lineLeft) {
    const STextBlock::Node* node = character.m_node;
    // Checked before the glyph, since an image also carries a space glyph.
    if (node != nullptr && node->m_type == STextBlock::Node::ImageNode) {
        return static_cast<const STextBlock::Image*>(node)->getMetrics().m_advance;
    }
    if (!character.m_glyph) {
        return 0.0f;
    }
    switch (character.m_glyph->character) {
    case U'\n':
        return 0.0f;
    case U'\t':
        return TabWidth(character, lineLeft);
    default:
        return static_cast<float>(character.m_glyph->advance);
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 of one code point.
U8String EncodeUtf8(char32_t code) {
    // Four bytes is the longest UTF-8 form; the fifth byte, left zero, ends the string for the
    // constructor.
    char bytes[5] = {};
    SUtf8::Encode(code, bytes);
    return U8String(bytes);
}

} // namespace

// ---- construction and plumbing ----

STextEditBlock::STextEditBlock() = default;

STextEditBlock::~STextEditBlock() = default;

void STextEditBlock::clear() {
    // The hovered span belongs to the paragraphs about to be replaced, so it is dropped before the
    // base class replaces them.
    m_hit_span = nullptr;
    STextBlock::clear();
}

bool STextEditBlock::deserialize(const U8String& xml) {
    m_hit_span = nullptr;
    return STextBlock::deserialize(xml);
}

void STextEditBlock::SetClipboardOperations(const ClipboardOperations& operations) {
    ClipboardOps() = operations;
}

const STextEditBlock::ClipboardOperations& STextEditBlock::GetClipboardOperations() {
    return ClipboardOps();
}

void STextEditBlock::copy() {
    // Without installed operations the shortcut does nothing.
    if (ClipboardOps().copy != nullptr) {
        ClipboardOps().copy(*this);
    }
}

void STextEditBlock::cut() {
    if (ClipboardOps().cut != nullptr) {
        ClipboardOps().cut(*this);
    }
}

void STextEditBlock::paste() {
    if (ClipboardOps().paste != nullptr) {
        ClipboardOps().paste(*this);
    }
}

void STextEditBlock::invalidate() {
    if (m_invalidate_callback) {
        m_invalidate_callback();
    }
}

void STextEditBlock::notifyCaretChange() {
    if (m_caret_position_change_callback) {
        m_caret_position_change_callback();
    }
}

bool STextEditBlock::IsKeyHeld(SKey key) {
    // Without an application instance every key reads as released. Only the left Shift and Control
    // keys are ever asked for.
    const SApplication* application = SApplication::LastInstanceRef;
    return application != nullptr && application->isKeydown(key);
}

uint32_t STextEditBlock::charCount() const {
    return static_cast<uint32_t>(m_layouter->m_chars.size());
}

// Also 0 for an empty layout, so a caller that must tell the two apart checks charCount.
uint32_t STextEditBlock::lastPosition() const {
    const uint32_t n = charCount();
    return n > 0 ? n - 1 : 0;
}

// ---- hit test and caret ----

uint32_t STextEditBlock::hitTest(const SVec2& position) const {
    // Scans characters in layout order, in layout units (the point times m_dpi). Within a line it
    // returns the first character whose midpoint lies at or right of the point, so the caret goes
    // before it: a character at x 10 with width 8 has its midpoint at 14, so x 13 hits it and x 15
    // hits the next one.
    const STextLayouter& layouter = *m_layouter;
    const SArray<STextLayoutedChar>& chars = layouter.m_chars;
    const SArray<STextLayouter::LineInfo>& lines = layouter.m_lines;
    const int lineCount = lines.size();
    const float px = position.x * m_dpi;
    const float py = position.y * m_dpi;
    for (int i = 0; i < chars.size(); ++i) {
        const STextLayoutedChar& character = chars[static_cast<unsigned>(i)];
        const int lineIndex = character.m_line;
        // Characters that the layout left without a valid line take no part.
        if (lineIndex < 0 || lineIndex >= lineCount) {
            continue;
        }
        const STextLayouter::LineInfo& line = lines[static_cast<unsigned>(lineIndex)];
        // Above the first line hits the first line, below the last line the last.
        bool inside = true;
        // A single line takes every y.
        if (lineCount > 1) {
            if (lineIndex == 0) {
                inside = py < line.m_rect.bottom;
            } else if (lineIndex == lineCount - 1) {
                inside = py >= line.m_rect.top;
            } else {
                inside = line.m_rect.top <= py && py < line.m_rect.bottom;
            }
        }
        // A line ending at 0 holds no character; skipping it keeps the read below from going
        // before the array.
        if (!inside || line.m_end == 0) {
            continue;
        }
        const STextLayoutedChar& last = chars[line.m_end - 1];
        if (px > static_cast<float>(last.m_x) + HitWidth(last, line.m_rect.left) / 2.0f) {
            // Right of the line: its end, but before a closing line feed, break or end entry.
            const char32_t code = GlyphCode(last);
            // A line closed by a line feed or a glyphless entry returns that entry's index, so the
            // caret stays on this line. Otherwise it returns the line's exclusive end, which is
            // the first position of the next line.
            return code == U'\n' || code == 0 ? line.m_end - 1 : line.m_end;
        }
        if (static_cast<float>(character.m_x) + HitWidth(character, line.m_rect.left) / 2.0f >= px) {
            return static_cast<uint32_t>(i);
        }
    }
    // No line claimed the point.
    return 0;
}

STextEditBlock::Caret STextEditBlock::getCaretPaintInfo() const {
    Caret caret;
    const uint32_t n = charCount();
    if (n == 0) {
        return caret;
    }
    const SArray<STextLayoutedChar>& chars = m_layouter->m_chars;
    // A caret past the last character is drawn after that character, at x plus its advance.
    const STextLayoutedChar& character = chars[std::min(m_caret, n - 1)];
    const bool pastEnd = m_caret >= n;
    float x = static_cast<float>(character.m_x);
    if (character.m_node != nullptr && character.m_node->m_type == Node::ImageNode) {
        if (pastEnd) {
            x += static_cast<const Image*>(character.m_node)->getMetrics().m_advance;
        }
    } else if (character.m_glyph) {
        // Without the bearing the caret sits at the pen position where the glyph box begins.
        x -= static_cast<float>(character.m_glyph->bearingX);
        if (pastEnd) {
            x += static_cast<float>(character.m_glyph->advance);
        }
    }
    const SArray<STextLayouter::LineInfo>& lines = m_layouter->m_lines;
    // A character outside every line gives a caret of zero height at y 0.
    if (character.m_line < 0 || character.m_line >= lines.size()) {
        caret.m_top = SVec2(x, 0.0f);
        caret.m_bottom = caret.m_top;
        return caret;
    }
    const STextLayouter::LineInfo& line = lines[static_cast<unsigned>(character.m_line)];
    caret.m_top = SVec2(x, line.m_rect.top);
    caret.m_bottom = SVec2(x, line.m_rect.top + line.m_height);
    return caret;
}

// ---- pointer ----

void STextEditBlock::selectWordAtCaret() {
    // The end moves forward to the first separator at or after the caret, and the start moves back
    // to just after the previous one. With "ab cd" and an end entry (last 5), caret 4 selects
    // [3,5), "cd". Caret 2, on the space, selects [0,2), "ab".
    const SArray<STextLayoutedChar>& chars = m_layouter->m_chars;
    const uint32_t last = lastPosition();
    uint32_t end = std::min(m_caret, last);
    while (end < last && !IsSeparator(chars[end])) {
        ++end;
    }
    uint32_t start = std::min(m_caret, last);
    while (start > 0 && !IsSeparator(chars[start - 1])) {
        --start;
    }
    setSelectedRange(start, end);
    m_caret = end;
}

void STextEditBlock::mouseDown(const SVec2& position) {
    m_mouse_position = position;
    // Compared in the unscaled units the block receives, before m_dpi applies.
    const bool nearLastPress = std::fabs(position.x - m_click_position.x) <= DoubleClickDistance &&
                               std::fabs(position.y - m_click_position.y) <= DoubleClickDistance;
    // The timer is not restarted, so further presses inside the same window select the word again.
    if (m_double_click_timer > 0.0f && nearLastPress) {
        // Anchor, pressed state and timer stay as the first press left them.
        selectWordAtCaret();
    } else {
        m_click_position = position;
        m_double_click_timer = DoubleClickSeconds;
        // While pressed, tick drags the selection to the pointer and keyDown ignores keys.
        m_pressed = 1;
        const uint32_t hit = hitTest(position);
        m_caret = hit;
        // Shift extends from the anchor that an earlier press or key left.
        if (IsKeyHeld(SKey::LeftShift)) {
            setSelectedRange(m_anchor, hit);
        } else {
            m_anchor = hit;
            setSelectedRange(hit, hit);
        }
    }
    invalidate();
    relayout();
}

void STextEditBlock::mouseMove(const SVec2& position) {
    m_mouse_position = position;
    const float px = position.x * m_dpi;
    const float py = position.y * m_dpi;
    Span* hit = nullptr;
    // Rectangles are half-open, and the first one that contains the point wins.
    for (const STextLayouter::HitRect* rect : m_layouter->m_hit_rects) {
        const SRectF& r = rect->m_rect;
        if (r.left <= px && px < r.right && r.top <= py && py < r.bottom) {
            hit = rect->m_span;
            break;
        }
    }
    // Repaints only when the hovered span changes.
    if (hit != m_hit_span) {
        m_hit_span = hit;
        invalidate();
    }
}

void STextEditBlock::mouseUp() {
    m_pressed = 0;
}

void STextEditBlock::tick(float seconds) {
    if (m_pressed != 0) {
        // Re-hits the last pointer position that mouseDown or mouseMove stored, so the selection
        // follows the drag.
        const uint32_t hit = hitTest(m_mouse_position);
        m_caret = hit;
        setSelectedRange(m_anchor, hit);
        notifyCaretChange();
        invalidate();
        relayout();
    }
    if (m_double_click_timer > 0.0f) {
        // Requesting a frame keeps ticks coming while the window is open; otherwise an idle
        // application would freeze the timer and a late press would still count.
        m_double_click_timer -= seconds;
        SApplication::RequestFrame(); // the double-click window closes on time
    }
}

// ---- keyboard ----

void STextEditBlock::keyChar(char16_t character) {
    // With Control held the character belongs to a shortcut that keyDown handles.
    if (m_read_only != 0 || IsKeyHeld(SKey::LeftControl)) {
        return;
    }
    U8String text;
    // Return becomes a line feed before the line rule below, so a single-line field refuses it.
    if (character == 13) {
        character = 10;
    }
    if (IsHighSurrogate(character)) {
        // Wait for the second half; a pair is one character.
        if (m_filter && !m_filter(character)) {
            // A rejected high half also discards any high half still pending.
            m_pending_high_surrogate = 0;
            return;
        }
        m_pending_high_surrogate = character;
        return;
    }
    // The pending high half is used up by whatever unit comes next. Anything other than a low half
    // discards it.
    const char16_t high = m_pending_high_surrogate;
    m_pending_high_surrogate = 0;
    if (IsLowSurrogate(character)) {
        // A half without its partner would be stored as a malformed character.
        if (high == 0 || (m_filter && !m_filter(character))) {
            return;
        }
        // The filter sees each half, never the joined code. Example: 0xD83D and 0xDE00 give
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        const char32_t code = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(character) - 0xDC00);
        text = EncodeUtf8(code);
    } else if (character < 32 && character != 9 && character != 10) {
        // Other control characters insert nothing but still notify.
    } else {
        if (character == 10 && m_multi_line == 0) {
            return;
        }
        if (m_filter && !m_filter(character)) {
            return;
        }
        text = U8String(character);
    }

    if (!text.empty()) {
        // Typing replaces the selection and starts at its beginning.
        if (m_selected_begin != m_selected_end) {
            removeRange(m_selected_begin, m_selected_end);
            m_caret = m_selected_begin;
        }
        // Positions are refreshed after the removal; the caret is then held at the last position
        // so that the insert has a valid place.
        relayout();
        if (m_caret >= charCount()) {
            m_caret = lastPosition();
        }
        if (insertText(text, m_caret)) {
            // One code point is inserted, so the caret advances one position, even for a surrogate
            // pair.
            m_caret += 1;
            setSelectedRange(m_caret, m_caret);
        }
    }
    notifyCaretChange();
    invalidate();
    relayout();
}

bool STextEditBlock::removeSelection() {
    if (m_selected_begin == m_selected_end) {
        return false;
    }
    const uint32_t begin = m_selected_begin;
    removeRange(begin, m_selected_end);
    m_caret = begin;
    setSelectedRange(begin, begin);
    return true;
}

void STextEditBlock::keyDown(const SKey& key) {
    // Keys do nothing during a drag.
    if (m_pressed != 0) {
        return;
    }
    const bool ctrl = IsKeyHeld(SKey::LeftControl);
    const bool shift = IsKeyHeld(SKey::LeftShift);
    const uint32_t n = charCount();
    const uint32_t last = lastPosition();

    if (key == SKey::X || key == SKey::C || key == SKey::V || key == SKey::A) {
        // Without Control the letter arrives through keyChar instead.
        if (!ctrl) {
            return;
        }
        if (key == SKey::X) {
            cut();
        } else if (key == SKey::C) {
            copy();
        } else if (key == SKey::V) {
            paste();
        } else {
            selectAll();
        }
        return;
    }

    if (key == SKey::Left || key == SKey::Right) {
        const bool left = key == SKey::Left;
        const bool empty = m_selected_begin == m_selected_end;
        if (shift) {
            // Shift moves the caret one step within [0, last] and selects from the anchor; the
            // 64-bit sum cannot wrap.
            if (left ? m_caret > 0 : n > 0 && static_cast<uint64_t>(m_caret) + 1 <= last) {
                m_caret = left ? m_caret - 1 : m_caret + 1;
                setSelectedRange(m_anchor, m_caret);
            }
        } else if (!empty) {
            // Without Shift a non-empty selection collapses onto its edge in the arrow's
            // direction.
            m_caret = left ? m_selected_begin : m_selected_end;
            m_anchor = m_caret;
            setSelectedRange(m_caret, m_caret);
        } else if (left ? m_selected_end > 0 : n > 0 && static_cast<uint64_t>(m_selected_begin) + 1 <= last) {
            m_caret = left ? m_selected_end - 1 : m_selected_begin + 1;
            m_anchor = m_caret;
            setSelectedRange(m_caret, m_caret);
        }
        notifyCaretChange();
        invalidate();
        relayout();
        return;
    }

    if (key == SKey::Up || key == SKey::Down) {
        if (n == 0) {
            return;
        }
        const SArray<STextLayouter::LineInfo>& lines = m_layouter->m_lines;
        // The column is the caret's offset from its line's start. It is clamped to the target
        // line's last entry: from line [0,10) at caret 7 to line [10,14), 17 becomes 13.
        const int32_t caretLine = m_layouter->m_chars[std::min(m_caret, last)].m_line;
        const int32_t target = key == SKey::Up ? caretLine - 1 : caretLine + 1;
        if (caretLine < 0 || caretLine >= lines.size() || target < 0 || target >= lines.size()) {
            return;
        }
        const STextLayouter::LineInfo& from = lines[static_cast<unsigned>(caretLine)];
        const STextLayouter::LineInfo& to = lines[static_cast<unsigned>(target)];
        const uint32_t column = m_caret >= from.m_begin ? m_caret - from.m_begin : 0;
        const uint32_t position = std::min<uint64_t>(static_cast<uint64_t>(to.m_begin) + column, to.m_end - 1);
        m_caret = position;
        if (shift) {
            setSelectedRange(m_anchor, position);
        } else {
            m_anchor = position;
            setSelectedRange(position, position);
        }
        invalidate();
        relayout();
        notifyCaretChange();
        return;
    }

    if (key == SKey::Backspace || key == SKey::Delete) {
        // Only editing keys are refused in a read-only block; the arrows still move.
        if (m_read_only != 0) {
            return;
        }
        // A selection is deleted as a whole; only without one do the keys remove a single
        // position.
        if (!removeSelection()) {
            if (key == SKey::Delete) {
                // Delete acts only where a character stands at the caret, and the caret stays
                // where it was.
                if (static_cast<uint64_t>(m_caret) + 1 <= n) {
                    removeRange(m_caret, m_caret + 1);
                    setSelectedRange(m_caret, m_caret);
                }
            } else if (m_caret > 0) {
                removeRange(m_caret - 1, m_caret);
                m_caret -= 1;
                setSelectedRange(m_caret, m_caret);
            }
        }
        invalidate();
        relayout();
        notifyCaretChange();
    }
}

// ---- selection commands ----

void STextEditBlock::selectAll() {
    const uint32_t last = lastPosition();
    // The final position, the end entry, is left out of the selection.
    setSelectedRange(0, last);
    m_caret = last;
    relayout();
    invalidate();
}

void STextEditBlock::unselectAll() {
    // An edit may have left the caret past the layout, so it is clamped before the selection
    // collapses onto it.
    m_caret = std::min(m_caret, lastPosition());
    setSelectedRange(m_caret, m_caret);
    relayout();
    invalidate();
}

} // namespace Orv
