#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

// Colours: rgb(r,g,b) and rgba(r,g,b,a) with channels 0-255 and alpha 0-1, "#" hexadecimal, "@" colour-chart names and
// the sixteen colour names (case ignored); only a single value. Blends the resolved colours, giving a plain colour.
class SColorF_PropertyHandler : public SStylePropertyHandler {
public:
    // The one handler object, made on first use.
    static SColorF_PropertyHandler* Get();

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SColorF_PropertyHandler();
};

} // namespace Orv
