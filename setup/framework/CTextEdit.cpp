/*
 * Implements a text box over a UTF-8 string, with the caret counted in code points. A single-line
 * edit scrolls horizontally to keep the caret visible and takes typing, editing keys and paste. A
 * multi-line edit paints the lines from WrappedLines, which rebuilds only when the wrap width
 * changes. OnWheel moves the first visible line, and a thumb shows the position. Edits decode the
 * text, change the code points and re-encode the whole string.
 */
#include "setup/framework/CTextEdit.h"

#include "setup/framework/CCanvas.h"
#include "setup/framework/CFont.h"
#include "setup/framework/CWindow.h"

#include <SDL.h>

#include <algorithm>

namespace Setup {

namespace {

constexpr int kPadding = 3;
constexpr int kScrollBarWidth = 8;

} // namespace

void CTextEdit::SetText(std::string newText) {
    text = std::move(newText);
    // Caret at the end, no scroll, and a wrap width of -1, which forces the next WrappedLines call
    // to rewrap.
    m_caret = DecodeUtf8(text).size();
    m_scrollX = 0;
    m_firstLine = 0;
    m_wrapWidth = -1;
    Invalidate();
}

const std::vector<std::u32string>& CTextEdit::WrappedLines() {
    // Padding on both sides plus the scroll bar: a 100-pixel edit wraps at 100 - 6 - 8 = 86. The
    // minimum is 1.
    const int wrapWidth = std::max(width - 2 * kPadding - kScrollBarWidth, 1);
    if (wrapWidth == m_wrapWidth) {
        return m_lines;
    }
    m_wrapWidth = wrapWidth;
    m_lines.clear();
    CFont& font = CFont::Instance();
    std::u32string line;
    int lineWidth = 0;
    for (const char32_t c : DecodeUtf8(text)) {
        if (c == U'\r') {
            continue;
        }
        if (c == U'\n') {
            m_lines.push_back(std::move(line));
            line.clear();
            lineWidth = 0;
            continue;
        }
        const int advance = font.Available() ? font.GetGlyph(c).advance : 0;
        // Only breaks when wrapping is on and the line already has characters, so one glyph wider
        // than the width still gets a line of its own.
        if (noHorizontalScroll && lineWidth + advance > wrapWidth && !line.empty()) {
            // Break after the last blank when there is one (Latin text), else at the character (CJK).
            const size_t blank = line.find_last_of(U' ');
            std::u32string rest;
            // A blank at the line's very end moves nothing; the whole line is kept and the new
            // character starts the next one.
            if (blank != std::u32string::npos && blank + 1 < line.size()) {
                rest = line.substr(blank + 1);
                line.erase(blank + 1);
            }
            m_lines.push_back(std::move(line));
            line = std::move(rest);
            // The carried-over word is remeasured, since its width was not tracked.
            lineWidth = font.Available() ? font.MeasureWidth(EncodeUtf8(line)) : 0;
        }
        line.push_back(c);
        lineWidth += advance;
    }
    // The last line is always added, so empty text yields one empty line.
    m_lines.push_back(std::move(line));
    return m_lines;
}

int CTextEdit::VisibleLineCount() const {
    const int lineHeight = std::max(CFont::Instance().LineHeight(), 1);
    // Whole lines that fit inside the padding, at least one: height 100 with LineHeight 17 gives
    // 94 / 17 = 5.
    return std::max((height - 2 * kPadding) / lineHeight, 1);
}

void CTextEdit::Paint(CCanvas& canvas) {
    canvas.FillRect(x, y, width, height, background);
    CFont& font = CFont::Instance();
    const int lineHeight = font.LineHeight();
    // Clips inside a one-pixel border so long text does not spill out of the box.
    canvas.SetClip(x + 1, y + 1, width - 2, height - 2);
    if (multiLine) {
        const std::vector<std::u32string>& lines = WrappedLines();
        const int visibleCount = VisibleLineCount();
        for (int i = 0; i < visibleCount && m_firstLine + i < static_cast<int>(lines.size()); ++i) {
            canvas.DrawText(EncodeUtf8(lines[static_cast<size_t>(m_firstLine + i)]), x + kPadding,
                            y + kPadding + i * lineHeight, textColor);
        }
        const int total = static_cast<int>(lines.size());
        if (total > visibleCount) {
            const int track = height - 2;
            // The thumb is proportional but at least 12 pixels: height 100, 5 of 20 lines visible
            // gives a 98-pixel track and a 24-pixel thumb.
            const int thumb = std::max(track * visibleCount / total, 12);
            // With the first line at 15 (the last possible), top = 74 × 15 / 15 = 74, so the thumb
            // ends at the track's bottom.
            const int top = (track - thumb) * m_firstLine / std::max(total - visibleCount, 1);
            canvas.FillRect(x + width - kScrollBarWidth - 1, y + 1 + top, kScrollBarWidth - 2, thumb, 0x80FFFFFF);
        }
    } else {
        const std::u32string chars = DecodeUtf8(text);
        const int caretX = font.Available() ? font.MeasureWidth(EncodeUtf8(chars.substr(0, m_caret))) : 0;
        const int inner = width - 2 * kPadding;
        // Scrolls just enough to keep the caret inside the inner width: caret at 250 with inner
        // 194 gives a scroll of 56.
        if (caretX - m_scrollX > inner) {
            m_scrollX = caretX - inner;
        } else if (caretX < m_scrollX) {
            m_scrollX = caretX;
        }
        const int textY = y + height / 2 - lineHeight / 2;
        canvas.DrawText(text, x + kPadding - m_scrollX, textY, textColor);
        // The caret is drawn only while this edit has the focus.
        if (Window() != nullptr && Window()->FocusWidget() == this) {
            canvas.FillRect(x + kPadding - m_scrollX + caretX, textY, 1, lineHeight, textColor);
        }
    }
    canvas.ClearClip();
}

void CTextEdit::OnMouseDown(int) {
    if (readOnly || Window() == nullptr) {
        return;
    }
    Window()->SetFocusWidget(this);
    // A click puts the caret at the end of the text, whatever the click's position.
    m_caret = DecodeUtf8(text).size();
    Invalidate();
}

void CTextEdit::Insert(std::string_view utf8) {
    std::u32string chars = DecodeUtf8(text);
    std::u32string typed;
    for (const char32_t c : DecodeUtf8(utf8)) {
        // One line: line breaks and other control characters are not kept.
        if (c >= 0x20 && c != 0x7F) {
            typed.push_back(c);
        }
    }
    // Clamped because the text may have been replaced directly through the public field.
    m_caret = std::min(m_caret, chars.size());
    chars.insert(m_caret, typed);
    m_caret += typed.size();
    text = EncodeUtf8(chars);
    Invalidate();
}

void CTextEdit::OnTextInput(std::string_view utf8) {
    if (!readOnly) {
        Insert(utf8);
    }
}

void CTextEdit::OnKeyDown(int keycode, int modifiers) {
    std::u32string chars = DecodeUtf8(text);
    m_caret = std::min(m_caret, chars.size());
    switch (keycode) {
    case SDLK_LEFT:
        if (m_caret > 0) {
            --m_caret;
        }
        break;
    case SDLK_RIGHT:
        if (m_caret < chars.size()) {
            ++m_caret;
        }
        break;
    case SDLK_HOME:
        m_caret = 0;
        break;
    case SDLK_END:
        m_caret = chars.size();
        break;
    case SDLK_BACKSPACE:
        if (!readOnly && m_caret > 0) {
            // Pre-decrement deletes the code point before the caret and moves the caret onto it.
            chars.erase(--m_caret, 1);
            text = EncodeUtf8(chars);
        }
        break;
    case SDLK_DELETE:
        if (!readOnly && m_caret < chars.size()) {
            chars.erase(m_caret, 1);
            text = EncodeUtf8(chars);
        }
        break;
    case SDLK_v:
        if ((modifiers & KMOD_CTRL) != 0 && !readOnly && SDL_HasClipboardText() == SDL_TRUE) {
            char* pasted = SDL_GetClipboardText();
            if (pasted != nullptr) {
                // Insert filters the pasted text and repaints; the SDL buffer is released
                // afterwards.
                Insert(pasted);
                SDL_free(pasted);
            }
        }
        break;
    default:
        // Other keys return without repainting.
        return;
    }
    Invalidate();
}

void CTextEdit::OnWheel(int steps) {
    if (!multiLine) {
        return;
    }
    const int total = static_cast<int>(WrappedLines().size());
    const int last = std::max(total - VisibleLineCount(), 0);
    // Three lines per wheel step; a positive step scrolls up. The result is kept between 0 and the
    // last full page.
    m_firstLine = std::clamp(m_firstLine - steps * 3, 0, last);
    Invalidate();
}

} // namespace Setup
