#pragma once

#include "orvgui/widget/SControlWidget.h"

namespace Qvk {

class UITutorialMaskLayer;
class UITutorialUILayer;

// The overlay of a guided tour, laid over a window's content: the mask layer that dims all but the
// highlighted widgets, with the drawing layer (frames and captions) on top. Both read the running tutorial
// (GTutorial) every frame and draw nothing while none runs. GUI thread only.
class UITutorialLayer : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UITutorialLayer);

public:
    UITutorialLayer();
    UITutorialLayer(const UITutorialLayer&) = delete;
    UITutorialLayer& operator=(const UITutorialLayer&) = delete;
    ~UITutorialLayer() override;
    static ConstructArgs MakeConstructArgs();

    UITutorialMaskLayer* getMaskLayer() const { return m_mask_layer; }
    UITutorialUILayer* getUILayer() const { return m_ui_layer; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    UITutorialMaskLayer* m_mask_layer = nullptr; // children, owned by the widget tree
    UITutorialUILayer* m_ui_layer = nullptr;
};

} // namespace Qvk
