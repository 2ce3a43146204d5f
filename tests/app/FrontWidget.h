#pragma once

// Which widget a window's GUI context has under its pointer: tests that press through the context wait
// until the widget they aim at is there.

#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"

namespace AppTest {

// Whether the context's front widget is `widget` or lies inside it.
inline bool FrontIsIn(const Orv::SGuiContext* context, const Orv::SWidget* widget) {
    for (const Orv::SWidget* front = context->getFront(); front != nullptr; front = front->getParent()) {
        if (front == widget) {
            return true;
        }
    }
    return false;
}

} // namespace AppTest
