#pragma once

#include "orvapp/renderer/STextureRenderParams.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SControlWidget.h"

namespace Orv {

class SBorder_Style;

// The toolkit's panel: paints a background colour or image and a border of four independent widths with
// rounded corners, and lays its children out like a box inside its padding plus (by default) its border
// widths. GUI thread only.
class SBorder : public SControlWidget {
    ORV_REFLECT_BODY(SBorder);

public:
    class ConstructArgs;

    // Where and how the background image lands inside the border (layout units, relative to the inner
    // area's top-left corner), worked out from the style and the image's measures.
    struct BackgroundImageLayout {
        bool visible = false;        // false: nothing to draw (no texture, or an empty area or draw size)
        SVec2 drawSize;              // the size one copy of the image is drawn at
        SVec2 offset;                // the aligned position of that copy
        SRectF source;               // texels: (0, 0, right, bottom) covering the inner area
        STextureRenderParams params; // address modes, clamp colour and texture-coordinate offset
    };

    SBorder();
    // Default arguments: a default SBorder_Style.
    static ConstructArgs MakeConstructArgs();
    ~SBorder() override;

    SBorder_Style* getStyle() const;
    SBorder_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

    // The image's placement for an inner area of `inner` (the widget less its border widths), a texture
    // of `texture` texels and a bitmap of `bitmap` pixels; `background` is the resolved background colour,
    // which shows where the image is clamped.
    static BackgroundImageLayout LayoutBackgroundImage(const SBorder_Style& style, SVec2 inner, SVec2 texture,
                                                       SVec2 bitmap, const SColorF& background);

protected:
    void onPaint(SGraphics* graphics) override;
    // The style's padding, plus the border widths unless the padding size is NoBorder.
    SRectF onComputePadding() override;

private:
    SStyle* newStyle(SStyle* source) override;
};

class SBorder::ConstructArgs : public SControlWidget::ConstructArgs {
public:
    // The main style is a default SBorder_Style.
    ConstructArgs();
};

} // namespace Orv
