/*
 * Holds the running-tutorial pointer and each step's per-frame timing; an out-of-range index or a
 * missing handler is ignored.
 */
#include "app/services/Tutorial.h"

namespace Qvk {

Tutorial* GTutorial = nullptr;

Tutorial::Step* Tutorial::getCurrentStep() {
    if (currentIndex < 0 || currentIndex >= steps.size()) {
        return nullptr;
    }
    return &steps[static_cast<unsigned>(currentIndex)];
}

void Tutorial::tick(float seconds) {
    if (Step* step = getCurrentStep()) {
        step->elapsedTime += seconds;
    }
}

void Tutorial::notifyAction(const Orv::U8String& action) {
    if (actionHandler) {
        actionHandler(action);
    }
}

} // namespace Qvk
