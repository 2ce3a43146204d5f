// The row arithmetic of the piano roll and the thumbnails: rows counted down from key 127 over the shown
// keys only, a hidden key one row below the lowest shown one, all keys shown with the switch.

#include "app/pianoroll/KeyRowOffset.h"
#include "qvkeditor/project/Channel.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyRowOffset, CountsTheShownKeysAboveTheKey) {
    Qvk::Channel channel; // no project: its own marks
    int8_t range[128] = {};
    for (int key : {60, 62, 64, 65, 67}) {
        range[key] = 1;
    }
    channel.setRange(range);
    struct Case {
        int key;
        const Qvk::Channel* channel;
        float rowHeight;
        bool allKeys;
        float offset;
        const char* what;
    };
    const Case cases[] = {
        {67, &channel, 17.0f, false, 0.0f, "the highest shown key has the top row"},
        {65, &channel, 17.0f, false, 17.0f, "one shown key above"},
        {60, &channel, 17.0f, false, 4 * 17.0f, "the lowest shown key"},
        {61, &channel, 1.0f, false, 5.0f, "a hidden key between shown ones: below the lowest"},
        {127, &channel, 1.0f, false, 5.0f, "a hidden key above every shown one: below the lowest too"},
        {0, &channel, 1.0f, false, 5.0f, "a hidden key below them all"},
        {61, &channel, 2.0f, true, (127 - 61) * 2.0f, "with all keys shown, every key above counts"},
        {127, nullptr, 3.0f, true, 0.0f, "all keys need no channel"},
        {50, nullptr, 1.0f, false, 0.0f, "without a channel nothing is shown"},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(
            Qvk::GetKeyRowOffset(Qvk::MidiKey(static_cast<uint8_t>(c.key)), c.channel, c.rowHeight, c.allKeys),
            c.offset)
            << c.what << " (key " << c.key << ")";
    }
}

} // namespace
