#pragma once

// Waiting on the program's frames: whether a window's GUI context has caught up with everything asked of it,
// and a count of the frames stepped. Tests wait for these instead of letting the loop run for a while, which
// on a loaded machine is either too short or far too long.

#include "orvapp/application/SApplication.h"
#include "orvapp/window/SAppWindow.h"
#include "orvapp/window/SGlobalTickObject.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/widget/SGuiContext.h"
#include "orvgui/widget/SWidget.h"
#include "tests/support/XWindowProbe.h"

#include <functional>

namespace AppTest {

// No widget-list, layout, hover or paint pass pending, and no style transition running in the tree. An
// animation a widget runs from its own tick (a smooth scroll) asks for its paint within the frame that
// paints it: wait for its own state, not for this, where that matters.
inline bool IsQuiet(const Orv::SGuiContext* context) {
    if (context->getDirty() != Orv::EInvalidFlag::None) {
        return false;
    }
    for (const Orv::SGuiContext::WindgetInfo& info : context->getWidgets()) {
        if (info.widget != nullptr && info.widget->isTransitioning()) {
            return false;
        }
    }
    return true;
}

// Whether every native window of `app` that a GUI context drives is quiet.
inline bool AllQuiet(Orv::SApplication& app) {
    Orv::SList<Orv::SAppWindow*>& windows = app.getWindows();
    for (auto* node = windows.begin().node(); node != windows.tail(); node = node->next) {
        if (node->value == nullptr) {
            continue;
        }
        if (const auto* context = dynamic_cast<const Orv::SGuiContext*>(node->value->getMessageHandler());
            context != nullptr && !IsQuiet(context)) {
            return false;
        }
    }
    return true;
}

using TestSupport::FrameCounter;

} // namespace AppTest
