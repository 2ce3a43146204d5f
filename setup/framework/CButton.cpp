/*
 * Draws the button with centred text and image, and turns pointer presses and releases into its
 * onPress and onClick callbacks.
 */
#include "setup/framework/CButton.h"

#include "setup/framework/CFont.h"

namespace Setup {

void CButton::Paint(CCanvas& canvas) {
    // Pressed wins over hovered, and hovered wins over normal.
    canvas.FillRect(x, y, width, height, pressed ? pressedBackground : hovered ? hoverBackground : normalBackground);
    CFont& font = CFont::Instance();
    if (font.Available() && !text.empty()) {
        // Disabled text is drawn opaque, with each channel halved toward black: 0xFF8040C0 becomes
        // 0xFF402060.
        const CColor halved = 0xFF000000 | (((textColor >> 16) & 0xFF) / 2) << 16 |
                              (((textColor >> 8) & 0xFF) / 2) << 8 | ((textColor & 0xFF) / 2);
        // Centres the text by its measured width and the font's line height.
        const int textX = x + width / 2 - font.MeasureWidth(text) / 2;
        const int textY = y + height / 2 - font.LineHeight() / 2;
        canvas.DrawText(text, textX, textY, enabled ? textColor : halved);
    }
    if (image != nullptr) {
        // The image is centred on the button and drawn after the text, so it covers it.
        canvas.DrawImage(*image, x + width / 2 - image->width / 2, y + height / 2 - image->height / 2);
    }
}

void CButton::OnMouseDown(int) {
    Invalidate();
    if (onPress) {
        const auto callback = onPress; // the callback may replace itself
        callback();
    }
}

void CButton::OnMouseUp(int) {
    // A button hidden mid-press gets releases for every button; none of them is a click.
    if (hovered && visible && onClick) {
        // Copied before the call, as in OnMouseDown.
        const auto callback = onClick;
        callback();
    }
    // Repaints after the callback so the released look shows even when no click ran.
    Invalidate();
}

void CButton::SetText(std::string newText) {
    // Unchanged text skips the repaint.
    if (text == newText) {
        return;
    }
    text = std::move(newText);
    Invalidate();
}

} // namespace Setup
