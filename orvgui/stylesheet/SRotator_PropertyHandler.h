#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Rotations: 1 value for roll; 2 for roll, pitch; 3 or more for roll, pitch, yaw (degrees). Blends component-wise.
class SRotator_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static SRotator_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SRotator_PropertyHandler();
};

} // namespace Orv
