/*
 * Moves the grid combo's index by one entry, in 64 bits, so stepping up from index 0 yields -1 and
 * is refused.
 */
#include "app/editor/GridChoices.h"

namespace Qvk::GridChoices {

bool StepIndex(unsigned int selected, int direction, unsigned int& next) {
    const int64_t index = static_cast<int64_t>(selected) + (direction > 0 ? -1 : 1);
    if (index < 0 || index >= static_cast<int64_t>(ComboCount)) {
        return false;
    }
    next = static_cast<unsigned int>(index);
    return true;
}

} // namespace Qvk::GridChoices
