#pragma once

#include "setup/framework/CWidget.h"

#include <string>

namespace Setup {

// Text on one line at the widget's position (no wrapping, no clipping); a line feed starts a new line.
class CLabel : public CWidget {
public:
    void Paint(CCanvas& canvas) override;
    void SetText(std::string newText);

    std::string text = "label";
    CColor textColor = 0xFF000000;
};

} // namespace Setup
