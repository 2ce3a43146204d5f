#pragma once

#include "orvapp/richtext/STextBlock.h"
#include "orvcore/container/SArray.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <functional>

namespace Orv {

class STextClipboard;

// A text block that can be edited: a caret and a selection anchor, pointer and key input turned into caret
// moves, selections and edits, the hyperlink under the pointer, style commands on the selection, and the
// clipboard keys. Positions index the laid-out characters of the last layout (0 to n - 1, n - 1 being the
// end-of-text entry); the caret stands before the character at its position. The owning widget forwards
// input and the frame tick, draws the block and the caret (whose blinking is the widget's). Modifier keys
// are the left Control and left Shift keys as the running application sees them. User-interface thread
// only; the callables are called synchronously from inside the operations.
class STextEditBlock : public STextBlock {
public:
    // The caret line in layout pixels.
    struct Caret {
        SVec2 m_top;
        SVec2 m_bottom;
    };

    // One record of a range of positions: the part of a node inside it, or a paragraph break.
    struct RangeInfo {
        Node* m_node = nullptr;   // null for a paragraph break
        uint32_t m_begin = 0;     // first character of the node inside the range (0 for images)
        uint32_t m_end = 0;       // end of the node's part, exclusive
        int32_t m_paragraph = -1; // for a break: index of the paragraph after it (-1 when not found)
    };

    // Span attributes, combinable as bit flags. The value 1 names nothing.
    enum class FillStyle : uint32_t {
        None = 0,
        Size = 2,
        Font = 4,
        Weight = 8,
        Italic = 16,
        Color = 32,
        ShadowColor = 64,
        ShadowOffset = 128,
        LineSpacing = 256,
        BackgroundColor = 512,
        Underline = 1024,
    };

    // What copy, cut and paste do; the rich text clipboard installs them when the library loads. An empty
    // entry does nothing.
    struct ClipboardOperations {
        void (*copy)(STextEditBlock& block) = nullptr;
        void (*cut)(STextEditBlock& block) = nullptr;
        void (*paste)(STextEditBlock& block) = nullptr;
    };
    static void SetClipboardOperations(const ClipboardOperations& operations);
    static const ClipboardOperations& GetClipboardOperations();

    STextEditBlock();
    ~STextEditBlock() override;

    // As the block's own, and the hyperlink under the pointer is forgotten with the span it was.
    void clear();
    bool deserialize(const U8String& xml);

    // The style that fillStyle applies.
    void setBrush(const TextStyle& brush) { m_brush = brush; }
    const TextStyle& getBrush() const { return m_brush; }
    // Whether paste may take the rich clipboard format.
    void setRichEdit(bool rich) { m_rich_edit = rich ? 1 : 0; }
    // Typing, deleting, cutting and pasting are refused while read-only (the default).
    void setReadOnly(bool readOnly) { m_read_only = readOnly ? 1 : 0; }
    bool getReadOnly() const { return m_read_only != 0; }
    // Whether line feeds may be typed or pasted (default on).
    void setMultiLine(bool multiLine) { m_multi_line = multiLine ? 1 : 0; }

    // The hyperlink span under the pointer, null when none; drawn in the hyperlink hover colour.
    Span* getHitSapn() const { return m_hit_span; }

    uint32_t getCaretPosition() const { return m_caret; }
    uint32_t getCaretPositionId() const { return m_caret; }
    // Stores the position as it is: no clamping, no notification.
    void setCaretPosition(uint32_t position) { m_caret = position; }

    // Called when the block needs repainting.
    void setInvalidateCallback(std::function<void()> callback) { m_invalidate_callback = std::move(callback); }
    void setCaretPositionChangeCallback(std::function<void()> callback) {
        m_caret_position_change_callback = std::move(callback);
    }
    // When set, only characters for which it returns true are typed or pasted.
    void setFilter(std::function<bool(char16_t)> filter) { m_filter = std::move(filter); }

    // The caret line of the current caret; both ends (0, 0) before any layout.
    Caret getCaretPaintInfo() const;

    // Pointer input, positions in the widget's units (layout pixels / the block's pixel scale).
    void mouseDown(const SVec2& position);
    void mouseMove(const SVec2& position);
    void mouseUp();
    // Seconds since the last tick: drags the selection while pressed, runs the double-click time out.
    void tick(float seconds);

    // A typed UTF-16 unit; a surrogate pair arrives as two calls and is inserted as one character.
    void keyChar(char16_t character);
    void keyDown(const SKey& key);

    void selectAll();
    void unselectAll();

    // Through the installed clipboard operations.
    void copy();
    void cut();
    void paste();

    // Style commands on the selection: they cut the spans at the selection's edges and lay the block out.
    // fillStyle copies the flagged attributes from the brush; hasStyle tells whether a selected span
    // differs from a default style in a flagged attribute; the size steps add or take away pixels (the
    // smallest size reached by decreasing is 1).
    void fillStyle(FillStyle flags);
    bool hasStyle(FillStyle flags);
    void increaseFontSize(uint16_t step);
    void decreaseFontSize(uint16_t step);

protected:
    // The rich text clipboard copies and pastes through the operations below.
    friend class STextClipboard;

    // Notifies the invalidate callback.
    void invalidate();
    // The position under a pointer position in widget units; 0 when no character matches.
    uint32_t hitTest(const SVec2& position) const;

    // The nodes and paragraph breaks that the positions [begin, end) cover, in order; empty (and an error
    // line) when end < begin, empty when either exceeds n.
    SArray<RangeInfo> getRangeInfos(uint32_t begin, uint32_t end) const;
    // Inserts the text at the position (the caret); new spans take default styles, text added to a span
    // takes its style. False only when the node at the position is neither span nor image. The caller
    // lays the block out.
    bool insertText(const U8String& text, uint32_t position);
    // Removes [begin, end); a removed paragraph break joins the next paragraph's first line (up to its
    // first line feed) to the paragraph before the break. Then clean.
    void removeRange(uint32_t begin, uint32_t end);
    // Drops (and destroys) nodes without paragraph, empty spans and images without image, then paragraphs
    // left without nodes. Marks the block for layout when it dropped anything.
    void clean();
    // Cuts the spans at begin and end; the nodes that now cover exactly [begin, end).
    SArray<Node*> split(uint32_t begin, uint32_t end);
    // Cuts the span at the position; the node that now begins there (or the node of the position).
    Node* splitNode(uint32_t position);
    // The span keeps the characters before `at`; a copy of it with the rest is inserted after it and
    // returned. `at` at either end returns the span unchanged.
    Span* splitSpan(Span* span, uint32_t at);
    // Appends the nodes of paragraph b to paragraph a; b stays, empty.
    void mergeParagraph(uint32_t a, uint32_t b);

    // The number of laid-out characters of the last layout.
    uint32_t charCount() const;
    // The last position (the end-of-text entry): n - 1, or 0 before any layout.
    uint32_t lastPosition() const;
    // Whether the left Control or left Shift key (or any key) is held, as the running application sees it;
    // false without an application.
    static bool IsKeyHeld(SKey key);

    TextStyle m_brush;
    uint8_t m_rich_edit = 1;
    uint8_t m_read_only = 1;
    uint8_t m_multi_line = 1;
    Span* m_hit_span = nullptr;
    std::function<void()> m_invalidate_callback;
    std::function<void()> m_caret_position_change_callback;
    std::function<bool(char16_t)> m_filter;
    SVec2 m_mouse_position;
    uint8_t m_pressed = 0;
    uint32_t m_anchor = 0;
    uint32_t m_caret = 0;
    float m_double_click_timer = 0.0f;
    SVec2 m_click_position;
    char16_t m_pending_high_surrogate = 0; // the first half of a typed surrogate pair

private:
    void notifyCaretChange();
    void selectWordAtCaret();
    // Removes the selection and collapses it at its begin, with the caret there; false when it was empty.
    bool removeSelection();
};

constexpr STextEditBlock::FillStyle operator|(STextEditBlock::FillStyle a, STextEditBlock::FillStyle b) {
    return static_cast<STextEditBlock::FillStyle>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

constexpr bool operator&(STextEditBlock::FillStyle a, STextEditBlock::FillStyle b) {
    return (static_cast<uint32_t>(a) & static_cast<uint32_t>(b)) != 0;
}

} // namespace Orv
