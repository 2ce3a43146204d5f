#include "app/mainwindow/TutorialTargets.h"

#include "orvgui/widget/SWidget.h"

namespace Qvk::TutorialTargets {

Orv::SWidget* Find(Orv::SWidget& layer, const Orv::U8String& id) {
    if (id.empty()) {
        return nullptr;
    }
    // The top of the layer's tree: its window when it is in one.
    Orv::SWidget* root = &layer;
    while (root->getParent() != nullptr) {
        root = root->getParent();
    }
    return root->getWidgetByID(id);
}

Orv::SRectF RectIn(const Orv::SWidget& layer, const Orv::SWidget& widget) {
    const Orv::SVec2 at = widget.getGeometry().getAbsolutePosition() - layer.getGeometry().getAbsolutePosition();
    const Orv::SVec2 size = widget.getGeometry().getSize();
    return Orv::SRectF(at.x, at.y, size.x, size.y);
}

} // namespace Qvk::TutorialTargets
