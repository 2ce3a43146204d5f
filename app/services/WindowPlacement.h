#pragma once

#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/controls/SAbstractWindow.h"

namespace Qvk {

// The top-left position (screen units) for a window of `size`: centred over `parent` and kept on the
// parent's monitor, or, without a parent, centred on the monitor at (0, 0). GUI thread only.
Orv::SVec2 GetCenteredWindowPosition(const Orv::SVec2& size, Orv::SAbstractWindow* parent = nullptr);

// The arguments of a dialog: owned by `parent`, of `size`, centred over it, without automatic size.
// GUI thread only.
void PlaceDialog(Orv::SAbstractWindow::ConstructArgs& args, Orv::SAbstractWindow* parent, const Orv::SVec2& size);

// The rules behind it, on given rectangles. Over a parent: centred on the parent, then pulled inside the
// monitor; where the window is larger than the monitor its left and top edges meet the monitor's.
Orv::SVec2 CenterOverParent(const Orv::SVec2& size, const Orv::SVec2& parentPosition, const Orv::SVec2& parentSize,
                            const Orv::SRectF& monitor);
// On a monitor: half the monitor's extent less half the window's, as the primary monitor starts at (0, 0).
Orv::SVec2 CenterOnMonitor(const Orv::SVec2& size, const Orv::SRectF& monitor);

} // namespace Qvk
