#pragma once

#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/StyleEnums.h"

#include <cstdint>
#include <optional>

namespace Orv {
class SLabel;
class SSvgIcon;
class SSvgImage;
} // namespace Orv

namespace Qvk::UiParts {

// Small pieces the program's windows and panels share. GUI thread only.

// The colour chart's entry `name` as a reference, so that whatever paints it looks the colour up then (and
// follows a changed chart). A chart in use that lacks the entry gets it, coloured `fallback`; without a
// chart in use, `fallback` itself.
Orv::SColorF ChartColor(const char* name, const Orv::SColorF& fallback = Orv::SColorF::White);
// The entry's colour itself, resolved now: for painting code that mixes it with others.
Orv::SColorF ChartColorValue(const char* name, const Orv::SColorF& fallback = Orv::SColorF::White);

// What a label or an icon sets in its style; what is left empty keeps the style's default.
struct LabelLook {
    uint16_t fontSize = 0; // 0: the style's own
    std::optional<Orv::SColorF> color;
    std::optional<Orv::SRectF> margin;
    std::optional<Orv::EHAlign> hAlign;
    std::optional<Orv::EVAlign> vAlign;
    std::optional<bool> fill;
    bool modified = false; // the properties count as the caller's own (the style's `modified` flag)
};
struct IconLook {
    std::optional<Orv::SRectF> margin;
    std::optional<Orv::EHAlign> hAlign = Orv::EHAlign::Center;
    std::optional<Orv::EVAlign> vAlign = Orv::EVAlign::Center;
};

Orv::SLabel* MakeLabel(const Orv::U8String& text, const LabelLook& look = {});
Orv::SLabel* MakeLabel(const char* text, const LabelLook& look = {});
// An SVG icon, centred in its room by default.
Orv::SSvgIcon* MakeIcon(Orv::SSvgImage* image, const IconLook& look = {});
// The same with an SVG of the program's resources ("resources/...").
Orv::SSvgIcon* MakeIcon(const char* resource, const IconLook& look = {});

} // namespace Qvk::UiParts
