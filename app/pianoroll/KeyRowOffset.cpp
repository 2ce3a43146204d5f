/*
 * Maps piano-roll keys to rows when only some keys are shown: a row offset measured down from key
 * 127, a signed count of shown rows between two keys, and a step of a key by a number of shown
 * rows. All three take allKeys as every key shown.
 */
#include "app/pianoroll/KeyRowOffset.h"

#include "qvkeditor/project/Channel.h"

#include <algorithm>

namespace Qvk {

float GetKeyRowOffset(MidiKey key, const Channel* channel, float rowHeight, bool allKeys) {
    float offset = 0.0f;
    // Example: all keys shown, rowHeight 10, key 125: keys 127 and 126 add a row each and the walk
    // stops at 125, giving 20.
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

namespace {

bool Shown(const Channel* channel, int key, bool allKeys) {
    return allKeys || (channel != nullptr && channel->isVisibleNote(key) != 0);
}

} // namespace

int CountVisibleKeyRows(int from, int to, const Channel* channel, bool allKeys) {
    int count = 0;
    if (to > from) {
        // The bounds are clamped to 0..127, so keys outside that range add nothing.
        for (int k = std::max(from, 0); k <= std::min(to - 1, 127); ++k) {
            count += Shown(channel, k, allKeys) ? 1 : 0;
        }
    } else if (to < from) {
        for (int k = std::max(to + 1, 0); k <= std::min(from, 127); ++k) {
            count -= Shown(channel, k, allKeys) ? 1 : 0;
        }
    }
    return count;
}

int StepKeyByVisibleRows(int key, int rows, const Channel* channel, bool allKeys) {
    if (allKeys) {
        return std::clamp(key + rows, 0, 127);
    }
    const int first = channel != nullptr ? channel->getFirstVisibleNote() : 0;
    const int last = channel != nullptr ? channel->getLastVisibleNote() : 0;
    int count = 0;
    if (rows > 0) {
        for (int k = key; k <= 127; ++k) {
            // The start key itself is counted first, so with the channel showing every key, key 60
            // and rows 2 give 62.
            if (Shown(channel, k, false) || k > last) {
                ++count;
            }
            if (count > rows) {
                return k;
            }
        }
        return 127;
    }
    for (int k = key; k > 0; --k) {
        if (Shown(channel, k, false) || k < first) {
            --count;
        }
        if (count < rows) {
            return k;
        }
    }
    return 0;
}

} // namespace Qvk
