#include "app/pianoroll/KeyRowOffset.h"

#include "qvkeditor/project/Channel.h"

namespace Qvk {

float GetKeyRowOffset(MidiKey key, const Channel* channel, float rowHeight, bool allKeys) {
    float offset = 0.0f;
    for (int k = 127; k >= 0; --k) {
        const bool shown = allKeys || (channel != nullptr && channel->isVisibleNote(k) != 0);
        if (!shown) {
            continue;
        }
        // The walk stops only at a shown key, so a hidden key falls through to the total.
        if (k == key.number()) {
            break;
        }
        offset += rowHeight;
    }
    return offset;
}

} // namespace Qvk
