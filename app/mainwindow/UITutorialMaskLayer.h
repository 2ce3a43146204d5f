#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

// Dims its whole area to 40 % black, except over the widgets the running tutorial's current step
// highlights, which its mask cuts out. Without a tutorial, or with a step that highlights nothing, it
// dims nothing. GUI thread only.
class UITutorialMaskLayer : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITutorialMaskLayer);

public:
    class ConstructArgs;

    UITutorialMaskLayer();
    UITutorialMaskLayer(const UITutorialMaskLayer&) = delete;
    UITutorialMaskLayer& operator=(const UITutorialMaskLayer&) = delete;
    ~UITutorialMaskLayer() override;
    static ConstructArgs MakeConstructArgs();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onPaint(Orv::SGraphics* graphics) override;
    void onPaintMask(Orv::SGraphics* graphics) override;
};

class UITutorialMaskLayer::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    // Clipped by its own mask.
    void construct() override;
};

} // namespace Qvk
