#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Corner radii: 1 value for all; 2: top-left/bottom-right, top-right/bottom-left; 3: top-left, the two others,
// bottom-right; 4 or more: top-left, top-right, bottom-right, bottom-left (clockwise). Blends component-wise.
class SRectCornerF_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static SRectCornerF_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SRectCornerF_PropertyHandler();
};

} // namespace Orv
