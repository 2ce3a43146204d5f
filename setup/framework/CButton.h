#pragma once

#include "setup/framework/CCanvas.h"
#include "setup/framework/CWidget.h"

#include <functional>
#include <memory>
#include <string>

namespace Setup {

// A flat push button. onPress runs on the press; onClick on a release while the pointer is still over it.
class CButton : public CWidget {
public:
    void Paint(CCanvas& canvas) override;
    void OnMouseEnter() override { Invalidate(); }
    void OnMouseLeave() override { Invalidate(); }
    void OnMouseDown(int button) override;
    void OnMouseUp(int button) override;
    void SetText(std::string newText);

    CColor textColor = 0xFF000000;
    CColor normalBackground = 0xFF808080;
    CColor hoverBackground = 0xFFC8C8C8;
    CColor pressedBackground = 0xFFB4B4B4;
    std::unique_ptr<CImageData> image;
    std::string text = "Button";
    std::function<void()> onPress;
    std::function<void()> onClick;
};

} // namespace Setup
