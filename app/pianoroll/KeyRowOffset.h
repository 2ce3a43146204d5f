#pragma once

#include "qvkcore/util/MidiKey.h"

namespace Qvk {

class Channel;

// The top of `key`'s row, counted down from key 127: `rowHeight` for every shown key above it. A key is
// shown when `allKeys` is set or `channel` shows it (a null channel shows none). A key that is not shown
// gets the total over all shown keys, one row below the lowest shown key. Any thread that may read the
// channel's range.
float GetKeyRowOffset(MidiKey key, const Channel* channel, float rowHeight, bool allKeys);

} // namespace Qvk
