#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

// A control that picks its value at the pointer: a left press captures the pointer and picks, every move
// until the left release picks again. Other buttons, and moves while no drag runs, go to SControlWidget.
// The colour picker's hue strip and saturation/value square are made of it; it has no class record of its
// own (their reflection parent is SControlWidget). GUI thread only.
class UIPointerPickControl : public Orv::SControlWidget {
public:
    // Between a left press and its release.
    bool isDragging() const { return m_dragging; }

protected:
    // Takes the value under the pointer (event position in the control's units) and reports it.
    virtual void pick(const Orv::SPointerEvent& event) = 0;

    Orv::SEventReply onMouseMove(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;
    Orv::SEventReply onMouseUp(const Orv::SPointerEvent& event) override;

private:
    bool m_dragging = false;
};

} // namespace Qvk
