#pragma once

#include "orvgui/widget/SBox.h"

namespace Orv {

class SEffectView_Style;

// A box with a frosted-glass backdrop: before its children are painted it blurs what the window already
// holds under its rectangle, draws the blurred copy back in place and lays its background colour over it.
// The blur runs in the window's two scratch targets "EFFECT_A" and "EFFECT_B". GUI thread only.
class SEffectView : public SBox {
    ORV_REFLECT_BODY(SEffectView);

public:
    class ConstructArgs;

    // The numbers one blur strength gives (strength: the style's blur times the accumulated opacity).
    struct BlurParams {
        float strength = 0.0f; // clamped to [0, 1]
        int radius = 0;        // texels of the Gaussian on each side
        float downscale = 1.0f;
        float sigma = 0.0f;
    };
    static BlurParams ComputeBlur(float blur, float opacity);

    SEffectView();
    // Default arguments: a default SEffectView_Style.
    static ConstructArgs MakeConstructArgs();
    ~SEffectView() override;

    SEffectView_Style* getStyle() const;
    SEffectView_Style* getState(const U8String& name);

    SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(SAbstractConstructArgs* args) override;
    void onPaint(SGraphics* graphics) override;
    // A blur reads what lies behind the view and what was drawn over it: not bounded, but it reads no further
    // than its radius around the view.
    float getPaintOverhang() const override;
    float getBackdropReach() const override;

private:
    SStyle* newStyle(SStyle* source) override;
    // The three blur passes over `region` (pixels of the window's target, already clamped to it).
    void paintBlur(SGraphics* graphics, const BlurParams& blur, const SRectF& region);
};

class SEffectView::ConstructArgs : public SBox::ConstructArgs {
public:
    // The main style is a default SEffectView_Style.
    ConstructArgs();
};

} // namespace Orv
