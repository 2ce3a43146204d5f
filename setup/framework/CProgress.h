#pragma once

#include "setup/framework/CWidget.h"

namespace Setup {

// A flat progress bar filled from the left.
class CProgress : public CWidget {
public:
    void Paint(CCanvas& canvas) override;

    CColor trackColor = 0xFF969696;
    CColor barColor = 0xFF00A2E8;
    float value = 0.0f; // 0..1
};

} // namespace Setup
