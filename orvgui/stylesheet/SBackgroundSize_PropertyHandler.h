#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Background sizes: Auto, Fill, Contain, Cover (case ignored) or pixels; one value for both axes, two for width and
// height. Jumps to the new value when the eased progress reaches 1.
class SBackgroundSize_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static SBackgroundSize_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SBackgroundSize_PropertyHandler();
};

} // namespace Orv
