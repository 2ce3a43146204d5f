#pragma once

#include "orvgui/widget/SWidget.h"

namespace Orv {

class SScaleBox_Style;

// Lays its children over its whole area at the style's layout scale, so that a subtree is drawn (and hit
// tested) larger or smaller than the rest of the window: each child gets the scale and the box's size
// divided by it. The box's own absolute position is divided by the scale as well, so that the children,
// whose positions are multiplied by it, land where the box is. A scale of 0 keeps the layout of the
// last usable scale. Never culled. GUI thread only.
class SScaleBox : public SWidget {
    ORV_REFLECT_BODY(SScaleBox);

public:
    class ConstructArgs;

    SScaleBox();
    // Default arguments: a default SScaleBox_Style (scale 1).
    static ConstructArgs MakeConstructArgs();
    ~SScaleBox() override;

    SScaleBox_Style* getStyle() const;
    SScaleBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;
    SVec2 computeAbsolutePosition() override;
    bool cullingTest(SGraphics* graphics) override;

protected:
    // Every child, collapsed ones included, gets the scale and the box's size divided by it.
    void onArrange(SArray<SWidget*>& children) override;
    // The largest child plus the box's padding and the child's margins, per axis.
    SVec2 onMeasure(SArray<SWidget*>& children) override;

private:
    SStyle* newStyle(SStyle* source) override;

    // The style's scale, or 0 when there is none to divide by.
    float usableScale() const;
};

class SScaleBox::ConstructArgs : public SWidget::ConstructArgs {
public:
    // The main style is a default SScaleBox_Style.
    ConstructArgs();
};

} // namespace Orv
