/*
 * Paints multi-line text one LineHeight apart, and repaints only when SetText actually changes the
 * text.
 */
#include "setup/framework/CLabel.h"

#include "setup/framework/CCanvas.h"
#include "setup/framework/CFont.h"

namespace Setup {

void CLabel::Paint(CCanvas& canvas) {
    const int lineHeight = CFont::Instance().LineHeight();
    int top = y;
    size_t start = 0;
    // The bound includes text.size(), so text ending in a line feed paints a final empty line.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        canvas.DrawText(
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start), x, top,
            textColor);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
        top += lineHeight;
    }
}

void CLabel::SetText(std::string newText) {
    if (text == newText) {
        return;
    }
    text = std::move(newText);
    Invalidate();
}

} // namespace Setup
