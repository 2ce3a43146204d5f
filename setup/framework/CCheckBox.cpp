/*
 * Draws and drives a check box followed by clickable link text. Paint records the pixel width of
 * the box and its text in toggleAreaWidth, and OnMouseUp compares the pointer's last x, saved by
 * OnMouseMove, against that width to choose between toggling and the link. So the hit test always
 * uses the layout from the most recent paint.
 */
#include "setup/framework/CCheckBox.h"

#include "setup/framework/CCanvas.h"
#include "setup/framework/CFont.h"

namespace Setup {

void CCheckBox::Paint(CCanvas& canvas) {
    const bool inToggleArea = toggleAreaWidth > static_cast<float>(lastPointerX);
    const CColor pen = inToggleArea && pressed ? boxPressedColor : inToggleArea && hovered ? boxHoverColor : boxColor;
    // Centres the 11-pixel box vertically: for y = 0 and height = 20 this gives 10 - 5.5 = 4.5,
    // truncated to row 4.
    const int boxY = static_cast<int>(static_cast<float>(y) + static_cast<float>(height / 2) - 5.5f);
    canvas.DrawRectOutline(x + 2, boxY, 11, 11, pen);
    if (checked) {
        const float cx = static_cast<float>(x) + 2 + 5.5f;
        const float cy = static_cast<float>(y + height / 2);
        // Truncates the tick's end points to whole pixels: with x = 0 and height 20 the tick runs
        // (3,8) to (6,11) to (13,4).
        const auto whole = [](float value) { return static_cast<float>(static_cast<int>(value)); };
        canvas.DrawLine(whole(cx - 4), whole(cy - 2), whole(cx - 1), whole(cy + 1), 2.0f, 0xFF00AFFF);
        canvas.DrawLine(whole(cx - 1), whole(cy + 1), whole(cx + 6), whole(cy - 6), 2.0f, 0xFF00AFFF);
    }
    CFont& font = CFont::Instance();
    if (!font.Available()) {
        return;
    }
    const int textWidth = font.MeasureWidth(text);
    const int textY = y + height / 2 - font.LineHeight() / 2;
    canvas.DrawText(text, x + 11 + 2 + 2, textY, textColor);
    // Box (11), its left gap (2) and a 2-pixel gap before the text; the link begins here.
    toggleAreaWidth = static_cast<float>(textWidth + 11 + 2 + 2);
    const bool onLink = hovered && static_cast<float>(lastPointerX) >= toggleAreaWidth;
    canvas.DrawText(linkText, x + 11 + 2 + 2 + textWidth, textY, onLink ? 0xFF00FFFF : 0xFF00AFFF);
}

void CCheckBox::OnMouseMove(int px, int py) {
    lastPointerX = px;
    lastPointerY = py;
    Invalidate();
}

void CCheckBox::OnMouseUp(int) {
    const bool inToggleArea = toggleAreaWidth > static_cast<float>(lastPointerX);
    if (hovered && inToggleArea) {
        checked = !checked;
        if (onToggle) {
            // Calls a copy, so the callback may replace onToggle while it runs without destroying
            // the function being executed.
            const auto callback = onToggle;
            callback(checked);
        }
    } else if (hovered && onLinkClick) {
        const auto callback = onLinkClick;
        callback();
    }
    Invalidate();
}

} // namespace Setup
