#pragma once

#include "orvgui/widget/SWidget.h"

namespace Orv {

class SWarpBox_Style;

// Flows its children left to right in rows, starting a new row before a child that would not fit. The
// row width aims at m_perfect_width unless the box fills its parent horizontally (or no width is given);
// the measured height is the sum of the rows found by the last arrange, so a box that fills horizontally
// but floats vertically is measured again after arranging. GUI thread only.
class SWarpBox : public SWidget {
    ORV_REFLECT_BODY(SWarpBox);

public:
    class ConstructArgs;

    SWarpBox();
    // Default arguments: a default SWarpBox_Style, perfect width 0.
    static ConstructArgs MakeConstructArgs();
    ~SWarpBox() override;

    SWarpBox_Style* getStyle() const;
    SWarpBox_Style* getState(const U8String& name);

    // The first child at or after `index` that is not collapsed, or null.
    SWidget* getNextWidget(int index) const;

    // The row width to aim for (layout units); 0: the box's own width.
    float getPerfectWidth() const { return m_perfect_width; }
    // The sum of the row heights of the last arrange (padding not included).
    float getContentHeight() const { return m_content_height; }

    SAbstractConstructArgs* newConstructArgs() override;
    // Filling horizontally while floating vertically: the height follows the rows just laid out.
    bool isAfterMeasure() override;

protected:
    // The widget's construction, then the arguments' perfect width.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;
    void onArrange(SArray<SWidget*>& children) override;
    // (perfect width, content height of the last arrange), whatever the children are.
    SVec2 onMeasure(SArray<SWidget*>& children) override;

private:
    SStyle* newStyle(SStyle* source) override;

    float m_perfect_width = 0.0f;
    float m_content_height = 0.0f;
};

class SWarpBox::ConstructArgs : public SWidget::ConstructArgs {
public:
    // The main style is a default SWarpBox_Style.
    ConstructArgs();

    float m_perfect_width = 0.0f;
};

} // namespace Orv
