#pragma once

#include "orvgui/widget/SBorder.h"

namespace Qvk::LogoParts {

// The parts that go with the logo on the launch splash and the about card. GUI thread only.

// The engine's logo picture (EmbedRes' logo image) at 0.45 of its size, contained, 5 units from the left,
// placed vertically by `valign`, never in the pointer's way. It tilts up into place on the first paint: from
// 40 degrees about x and 20 units back it turns in over 0.8 s after 0.2 s while it fades in over 0.3 s.
Orv::SBorder::ConstructArgs EnginePictureArgs(Orv::EVAlign valign);

// The soft light behind the logo ("resources/texture_logo_light.png" of the running application, tinted
// violet) at 30 % opacity, sized by `size` (an Orv::SBackgroundSize code) and clipped to 15-unit rounded
// corners. It fades in over 0.3 s after 0.2 s on the first paint.
Orv::SBorder::ConstructArgs LightArgs(int32_t size);

} // namespace Qvk::LogoParts
