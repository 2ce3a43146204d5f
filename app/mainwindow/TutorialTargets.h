#pragma once

#include "orvcore/geometry/SRectF.h"
#include "orvcore/string/U8String.h"

namespace Orv {
class SWidget;
}

// How the tutorial layers find the widgets a tutorial names. GUI thread only.
namespace Qvk::TutorialTargets {

// The widget of that id in the layer's window (the top of its tree), or null.
Orv::SWidget* Find(Orv::SWidget& layer, const Orv::U8String& id);
// The widget's rectangle in the layer's frame: left and top relative to the layer, right and bottom as
// width and height.
Orv::SRectF RectIn(const Orv::SWidget& layer, const Orv::SWidget& widget);

} // namespace Qvk::TutorialTargets
