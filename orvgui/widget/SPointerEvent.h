#pragma once

#include "orvapp/window/SWindowMessageHandler.h"
#include "orvcore/math/SVec2.h"

namespace Orv {

class SControlWidget;

// A pointer move, press, release or wheel turn as one control receives it. Positions are layout units of the
// control (the pointer's device-independent position times the DPI factor, divided by the control's effective
// layout scale) in its untransformed frame, so that transformed controls see the point of themselves that is
// under the pointer.
struct SPointerEvent {
    SControlWidget* m_widget = nullptr; // the control that receives the event
    // The button of a press or release; left in move and wheel events, where it means nothing.
    EMouseButton m_button = EMouseButton::Left;
    SVec2 m_position;        // relative to the control's top-left corner
    SVec2 m_client_position; // in the window frame of the control's own plane
    SVec2 m_wheel;           // (0, wheel delta) in wheel events, else (0, 0)
    // Place in the dispatch: 0 for the first control asked (the front control or the captured control),
    // counting up along the hover chain; 0 for every control in wheel events.
    int m_index = 0;
    // The pointer lies outside the control's rectangle; set only in moves sent to the captured control and in
    // releases.
    bool m_outside = false;
};

} // namespace Orv
