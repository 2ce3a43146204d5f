#pragma once

#include "orvgui/widget/SBox.h"

namespace Orv {

class SSvgIcon_Style;

// One SVG image drawn in a single colour, at the image's natural size unless the style or the layout
// gives it another; centred in its parent's space by default. The image is not owned.
// GUI thread only.
class SSvgIcon : public SBox {
    ORV_REFLECT_BODY(SSvgIcon);

public:
    class ConstructArgs;

    SSvgIcon();
    // Default arguments: a default SSvgIcon_Style (no image, the chart's icon colour).
    static ConstructArgs MakeConstructArgs();
    ~SSvgIcon() override;

    SSvgIcon_Style* getStyle() const;
    SSvgIcon_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;
    // Measured from its image although it has no children.
    bool isTopNeedMeasure() override;

protected:
    void onConstruct(SAbstractConstructArgs* args) override;
    // The image over the whole widget in the style's colour, resolved through the colour chart.
    void onPaint(SGraphics* graphics) override;
    // The image's natural size, (0, 0) without one.
    SVec2 onMeasure(SArray<SWidget*>& children) override;

private:
    SStyle* newStyle(SStyle* source) override;
};

class SSvgIcon::ConstructArgs : public SBox::ConstructArgs {
public:
    // The main style is a default SSvgIcon_Style.
    ConstructArgs();
};

} // namespace Orv
