#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <functional>

namespace Qvk {

// A guided tour of the user interface, step by step, as the tutorial layers draw it: per step the widgets
// to highlight (by widget id) and the captions. The program defines no tour of its own; the application
// holds the running one, if any. GUI thread only.
class Tutorial {
public:
    struct Caption {
        Orv::U8String text;
        Orv::U8String target; // id of the widget a kind-1 caption is attached to
        int32_t kind = 0;     // 0 placed in the layer, 1 attached to the target widget
        Orv::SVec2 anchor;    // fraction of the reference size: the layer's (kind 0) or the target's (kind 1)
        Orv::SVec2 pivot;     // fraction of the caption's own size
    };
    struct Step {
        float elapsedTime = 0.0f; // seconds since the step began
        Orv::SArray<Orv::U8String> highlightedWidgets;
        Orv::SArray<Caption> captions;
    };

    Orv::SArray<Step> steps;
    int32_t currentIndex = 0;
    // Hears the user actions the program reports ("sequencer-play", ...); may be empty.
    std::function<void(const Orv::U8String& action)> actionHandler;

    // The step at the current index, or null when the index lies outside the steps.
    Step* getCurrentStep();
    // Adds a frame's time (seconds) to the current step.
    void tick(float seconds);
    void notifyAction(const Orv::U8String& action);
};

// The running tutorial, published by the application; null while none runs (the normal case). GUI thread.
extern Tutorial* GTutorial;

} // namespace Qvk
