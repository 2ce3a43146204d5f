#pragma once

#include "setup/framework/CWidget.h"

#include <string>
#include <vector>

namespace Setup {

// The layer's own text edit: a single line with SDL text input, caret and paste, or (multi-line and
// read-only) a wrapped view scrolled with the wheel.
class CTextEdit : public CWidget {
public:
    void Paint(CCanvas& canvas) override;
    void OnMouseDown(int button) override;
    void OnTextInput(std::string_view utf8) override;
    void OnKeyDown(int keycode, int modifiers) override;
    void OnWheel(int steps) override;
    void OnFocusChanged(bool) override { Invalidate(); }
    void OnResize(int, int) override { m_wrapWidth = -1; }

    // Replaces the text; the caret goes to its end.
    void SetText(std::string newText);
    const std::string& GetText() const { return text; }
    int FirstVisibleLine() const { return m_firstLine; }
    // The wrapped lines of a multi-line edit (after the last layout).
    const std::vector<std::u32string>& WrappedLines();

    bool noHorizontalScroll = false;
    bool multiLine = false;
    bool readOnly = false;
    std::string text = "Text";
    CColor textColor = 0xFF000000;
    CColor background = 0xFFFFFFFF;

private:
    void Insert(std::string_view utf8);
    int VisibleLineCount() const;

    size_t m_caret = 4; // code points
    int m_scrollX = 0;  // pixels, single line
    int m_firstLine = 0;
    int m_wrapWidth = -1;
    std::vector<std::u32string> m_lines;
};

} // namespace Setup
