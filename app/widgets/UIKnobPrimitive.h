#pragma once

#include "orvgui/widget/SBox.h"

namespace Qvk {

// The drawing of a knob: a disc with an outline and an indicator mark pointing up. The knob turns it as a
// whole through its render transform. Painted but never a pointer target, so the knob gets every event.
// GUI thread only.
class UIKnobPrimitive : public Orv::SBox {
    ORV_REFLECT_BODY(UIKnobPrimitive);

public:
    class ConstructArgs;

    UIKnobPrimitive();
    ~UIKnobPrimitive() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onPaint(Orv::SGraphics* graphics) override;
};

class UIKnobPrimitive::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    // Hides the primitive from pointer hit testing.
    void construct() override;
};

} // namespace Qvk
