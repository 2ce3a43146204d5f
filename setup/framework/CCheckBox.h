#pragma once

#include "setup/framework/CWidget.h"

#include <functional>
#include <string>

namespace Setup {

// A check box with its text and, after it, a link text. The box and its text toggle; the link runs
// onLinkClick and leaves the checked state alone.
class CCheckBox : public CWidget {
public:
    void Paint(CCanvas& canvas) override;
    void OnMouseEnter() override { Invalidate(); }
    void OnMouseLeave() override { Invalidate(); }
    void OnMouseDown(int) override { Invalidate(); }
    void OnMouseMove(int x, int y) override;
    void OnMouseUp(int button) override;

    float toggleAreaWidth = 0.0f; // box and text, measured when painted
    int lastPointerX = 0;         // relative to the widget
    int lastPointerY = 0;
    CColor textColor = 0xFF000000;
    CColor boxColor = 0xFF808080;
    CColor boxHoverColor = 0xFFC8C8C8;
    CColor boxPressedColor = 0xFFB4B4B4;
    std::string linkText;
    std::string text = "CheckBox";
    std::function<void(bool)> onToggle;
    std::function<void()> onLinkClick;
    bool checked = false;
};

} // namespace Setup
