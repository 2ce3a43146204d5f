#pragma once

#include "setup/framework/CWidget.h"

namespace Setup {

// A filled rectangle.
class CBorder : public CWidget {
public:
    void Paint(CCanvas& canvas) override;

    CColor color = 0xFF808080;
};

} // namespace Setup
