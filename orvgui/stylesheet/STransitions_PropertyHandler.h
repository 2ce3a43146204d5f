#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Transition lists: one entry per group (property, duration, delay, easing name, threshold). A transition list does not
// animate.
class STransitions_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static STransitions_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    STransitions_PropertyHandler();
};

} // namespace Orv
