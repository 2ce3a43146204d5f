#pragma once

// What the main window's sources share: the makers of its small parts. GUI thread only.

#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColorF.h"
#include "orvgui/controls/SButtonBox.h"

namespace Orv {
class SSvgIcon;
class SSvgImage;
class SWidget;
class SEmbeddedResources;
} // namespace Orv

namespace Qvk {

namespace MainWindowParts {

// The style class of the controls and menu entries that need an open project.
inline constexpr const char* NoProjectDisableClass = "no_project_disable";

// The flat button of the transport and the window buttons: a light veil on hover, a lighter one pressed.
Orv::SButtonBox::ConstructArgs TransportButtonTemplate();
// Visible or collapsed; a widget already so is left alone.
void SetVisible(Orv::SWidget* widget, bool visible);
// Keeps the title bar's file name (`nameBox`, in its row) clear of the transport controls, which are centred
// over the whole bar: the row gets the room from its left edge to the transport less a gap and cuts off what
// does not fit (the whole path is the name's tip); with no room for a few characters the row goes. For every
// frame, after layout: a change shows at the next layout.
void FitFileName(Orv::SWidget* nameBox, const Orv::SWidget* transport);
// Lays out the title bar's middle for a frame: the transport controls stay centred over the whole bar while
// they fit between the menu titles and the generate button; in a narrower bar (a high interface scale on a
// small screen) they start right after the menu titles and what does not fit before the generate button is
// cut off, so that no control lies over another. Then the file name (FitFileName).
void FitTitleBar(Orv::SWidget* nameBox, Orv::SWidget* transport, const Orv::SWidget* menus,
                 const Orv::SWidget* generate);

} // namespace MainWindowParts

} // namespace Qvk
