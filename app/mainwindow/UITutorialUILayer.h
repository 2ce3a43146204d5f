#pragma once

#include "orvcore/math/SVec2.h"
#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

// Draws the running tutorial's current step: an aqua frame around each highlighted widget, closing in from
// 100 units outside it within about a second and then breathing 2 to 6 units outside it, and the step's
// captions (white text; kind 0 on a dark plate placed in the layer, kind 1 beside its target widget).
// Repaints every frame; draws nothing without a tutorial. GUI thread only.
class UITutorialUILayer : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITutorialUILayer);

public:
    UITutorialUILayer();
    UITutorialUILayer(const UITutorialUILayer&) = delete;
    UITutorialUILayer& operator=(const UITutorialUILayer&) = delete;
    ~UITutorialUILayer() override;
    static ConstructArgs MakeConstructArgs();

    // Units the frame lies outside its widget `seconds` after the step began.
    static float FrameInset(float seconds);

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onPaint(Orv::SGraphics* graphics) override;
    void onTick(float seconds) override;
};

} // namespace Qvk
