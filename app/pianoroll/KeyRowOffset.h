#pragma once

#include "qvkcore/util/MidiKey.h"

namespace Qvk {

class Channel;

// The top of `key`'s row, counted down from key 127: `rowHeight` for every shown key above it. A key is
// shown when `allKeys` is set or `channel` shows it (a null channel shows none). A key that is not shown
// gets the total over all shown keys, one row below the lowest shown key. Any thread that may read the
// channel's range.
float GetKeyRowOffset(MidiKey key, const Channel* channel, float rowHeight, bool allKeys);

// Shown rows from `from` to `to`: when to > from the shown keys in [from, to - 1], when to < from minus the
// shown keys in [to + 1, from], 0 when equal.
int CountVisibleKeyRows(int from, int to, const Channel* channel, bool allKeys);
// The key `rows` shown rows above (rows > 0) or below `key`, within 0..127. Keys beyond the channel's
// first and last shown keys count as rows, so a step past the range goes on key by key.
int StepKeyByVisibleRows(int key, int rows, const Channel* channel, bool allKeys);

} // namespace Qvk
