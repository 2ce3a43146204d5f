#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SVec2.h"

namespace Orv {

class SControlWidget;

// What the GUI application needs of a pop-up window to open, place and close it: the pop-up window class
// implements it. A pop-up is a window of its own (a control at the root of its tree); closing it runs its
// close callback and destroys it, so each opening uses a new object. GUI thread only.
class SAbstractPopup {
public:
    virtual ~SAbstractPopup() = default;

    // The window widget at the root of the pop-up's tree.
    virtual SControlWidget* getPopupWidget() = 0;
    // Shows the window without activating it (making its native window on first show).
    virtual void showPopup() = 0;
    // The client size of its native window, screen units.
    virtual SVec2 getPopupNativeSize() = 0;
    // Moves the window's client area to `position` (screen units).
    virtual void setPopupPosition(const SVec2& position) = 0;
    // Fires the close callback, destroys the open subwindows and then the pop-up itself.
    virtual void close() = 0;
    // Whether a press outside it closes it.
    virtual bool isAutoClose() const = 0;
    // The open child pop-up (a submenu), or null.
    virtual SAbstractPopup* getSubwindow() const = 0;
    // Controls that count as inside the pop-up.
    virtual const SArray<SControlWidget*>& getIgnoreOutOfFocusWidgets() const = 0;
};

} // namespace Orv
