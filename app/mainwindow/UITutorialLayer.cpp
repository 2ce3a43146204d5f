/*
 * Builds the tutorial overlay. onConstruct creates the mask layer and the drawing layer, keeps raw
 * pointers to both for the getters, and stacks them in one SBox that it adds to this widget.
 */
#include "app/mainwindow/UITutorialLayer.h"

#include "app/mainwindow/UITutorialMaskLayer.h"
#include "app/mainwindow/UITutorialUILayer.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/widget/SBox.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITutorialLayer, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITutorialLayer) {}

using Orv::ControlParts::Make;

UITutorialLayer::UITutorialLayer() = default;

UITutorialLayer::~UITutorialLayer() = default;

UITutorialLayer::ConstructArgs UITutorialLayer::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITutorialLayer::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITutorialLayer::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    UITutorialMaskLayer::ConstructArgs maskArgs = UITutorialMaskLayer::MakeConstructArgs();
    m_mask_layer = Make<UITutorialMaskLayer>(maskArgs);
    // UITutorialUILayer declares no ConstructArgs class of its own, so its args are held as plain
    // SControlWidget args.
    Orv::SControlWidget::ConstructArgs uiArgs = UITutorialUILayer::MakeConstructArgs();
    m_ui_layer = Make<UITutorialUILayer>(uiArgs);
    // Over each other, the frames and captions on top.
    Orv::SBox::ConstructArgs boxArgs = Orv::SBox::MakeConstructArgs();
    // The mask is added first so it lies beneath the UI layer; swapping these two lines would draw
    // the dimming over the frames and captions.
    boxArgs[m_mask_layer];
    boxArgs[m_ui_layer];
    addWidget(Make<Orv::SBox>(boxArgs));
}

} // namespace Qvk
