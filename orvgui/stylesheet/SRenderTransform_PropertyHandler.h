#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Render transforms from calls: translate(...), rotator(...), scale(...) (one argument scales x and y), pivot(...); one
// to three arguments set that many components. Blends every component.
class SRenderTransform_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static SRenderTransform_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SRenderTransform_PropertyHandler();
};

} // namespace Orv
