/*
 * Dims the layer everywhere except over the current tutorial step's highlighted widgets. construct
 * turns on mask clipping. On each paint, onPaintMask clears the mask to red and fills black
 * rectangles over each highlighted widget found by TutorialTargets, and onPaint fills the whole
 * layer with 40 % black, which the mask then limits. Both read the step through CurrentStep and
 * draw no dimming when it is null.
 */
#include "app/mainwindow/UITutorialMaskLayer.h"

#include "app/mainwindow/TutorialTargets.h"
#include "app/services/Tutorial.h"
#include "orvapp/graphics/SBrush.h"
#include "orvapp/graphics/SGraphics.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SControlWidget_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UITutorialMaskLayer, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UITutorialMaskLayer) {}

namespace {

// Null when GTutorial is null; otherwise whatever getCurrentStep returns, which both paint methods
// check for null.
const Tutorial::Step* CurrentStep() {
    return GTutorial != nullptr ? GTutorial->getCurrentStep() : nullptr;
}

} // namespace

void UITutorialMaskLayer::ConstructArgs::construct() {
    Orv::SControlWidget::ConstructArgs::construct();
    Orv::ControlParts::StyleOf<Orv::SControlWidget_Style>(*this).Clip(Orv::EClipType::Mask, false);
}

UITutorialMaskLayer::UITutorialMaskLayer() = default;

UITutorialMaskLayer::~UITutorialMaskLayer() = default;

UITutorialMaskLayer::ConstructArgs UITutorialMaskLayer::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UITutorialMaskLayer::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UITutorialMaskLayer::onPaint(Orv::SGraphics* graphics) {
    Orv::SControlWidget::onPaint(graphics);
    const Tutorial::Step* step = CurrentStep();
    // With no highlighted widgets no dimming is drawn, so a step that only has captions leaves the
    // window undimmed.
    if (step == nullptr || step->highlightedWidgets.empty()) {
        return;
    }
    graphics->fillRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 0.4f)), Orv::SVec3(0.0f, 0.0f, 0.0f),
                       getGeometry().getSize());
}

void UITutorialMaskLayer::onPaintMask(Orv::SGraphics* graphics) {
    // The red channel lets the dimming through; the highlighted widgets are cut out.
    graphics->clear(Orv::SColorF(1.0f, 0.0f, 0.0f, 1.0f));
    const Tutorial::Step* step = CurrentStep();
    if (step == nullptr) {
        return;
    }
    // Ids that find no widget are skipped, so that area stays dimmed.
    for (const Orv::U8String& id : step->highlightedWidgets) {
        if (const Orv::SWidget* widget = TutorialTargets::Find(*this, id)) {
            const Orv::SRectF rect = TutorialTargets::RectIn(*this, *widget);
            // The rect's right and bottom are passed as the size argument, so RectIn's right and
            // bottom act as width and height; the UI layer reads them the same way.
            graphics->fillRect(Orv::SBrush(Orv::SColorF(0.0f, 0.0f, 0.0f, 1.0f)), Orv::SVec3(rect.left, rect.top, 0.0f),
                               Orv::SVec2(rect.right, rect.bottom));
        }
    }
}

} // namespace Qvk
