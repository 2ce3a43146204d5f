#pragma once

#include "orvcore/geometry/SRectF.h"
#include "orvgui/widget/SWidget.h"

namespace Orv {

class SBox_Style;

// The single-content container: every child is laid out over the same content area (children overlap),
// each by its own alignment and margins inside the box's padding. Draws nothing itself. Base of the
// control widgets, whose padding may add more than the style's (onComputePadding).
// GUI thread only.
class SBox : public SWidget {
    ORV_REFLECT_BODY(SBox);

public:
    class ConstructArgs;

    SBox();
    // Default arguments: a default SBox_Style, children's margins counted.
    static ConstructArgs MakeConstructArgs();
    ~SBox() override;

    SBox_Style* getStyle() const;
    SBox_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    // The widget's construction, then the arguments' child-margin switch.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;
    // Places every child that is not collapsed by its alignment, margins and this box's padding and clamps.
    void onArrange(SArray<SWidget*>& children) override;
    // The largest child plus padding (and margins), per axis; collapsed children count with their last
    // desired size.
    SVec2 onMeasure(SArray<SWidget*>& children) override;
    // The content inset used by measure and arrange (layout units): the style's padding here.
    virtual SRectF onComputePadding();

    bool isIgnoringChildMargin() const { return m_ignore_child_margin; }

private:
    SStyle* newStyle(SStyle* source) override;

    // Leaves the children's margins out of the measured size; they still apply when arranging.
    bool m_ignore_child_margin = false;
};

class SBox::ConstructArgs : public SWidget::ConstructArgs {
public:
    // The main style is a default SBox_Style.
    ConstructArgs();

    bool m_ignore_child_margin = false;
};

} // namespace Orv
