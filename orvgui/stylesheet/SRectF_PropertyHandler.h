#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Rectangles (margins, paddings, borders): 1 value for all sides; 2: horizontal, vertical; 3: left, vertical, right; 4
// or more: left, top, right, bottom. Blends component-wise.
class SRectF_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static SRectF_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SRectF_PropertyHandler();
};

} // namespace Orv
