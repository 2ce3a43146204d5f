#pragma once

#include "orvgui/style/StyleEnums.h"
#include "orvgui/widget/SWidget.h"

namespace Orv {

class SStackBox_Style;

// Lays its children out one after another along one axis (left to right, or top to bottom) and aligns
// each on the other axis. Children with m_Fill share what the others leave, by their m_FillRatio. Reads
// its padding straight from its style and draws nothing itself.
// GUI thread only.
class SStackBox : public SWidget {
    ORV_REFLECT_BODY(SStackBox);

public:
    class ConstructArgs;

    SStackBox();
    // Default arguments: a default SStackBox_Style, horizontal.
    static ConstructArgs MakeConstructArgs();
    ~SStackBox() override;

    SStackBox_Style* getStyle() const;
    SStackBox_Style* getState(const U8String& name);
    ELayoutDir getDirection() const { return m_direction; }

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    explicit SStackBox(ELayoutDir direction);

    // The widget's construction, then the arguments' direction.
    void onConstruct(SAbstractConstructArgs* args) override;
    void onArrange(SArray<SWidget*>& children) override;
    // Sum of the children's lengths and margins along, the largest child across, plus the padding;
    // collapsed children take no room. (0, 0) without children.
    SVec2 onMeasure(SArray<SWidget*>& children) override;

private:
    SStyle* newStyle(SStyle* source) override;

    ELayoutDir m_direction = ELayoutDir::Horizontal;
};

class SStackBox::ConstructArgs : public SWidget::ConstructArgs {
public:
    // The main style is a default SStackBox_Style.
    ConstructArgs();

    ConstructArgs& Direction(ELayoutDir direction) {
        m_direction = direction;
        return *this;
    }

    ELayoutDir m_direction = ELayoutDir::Horizontal;
};

} // namespace Orv
