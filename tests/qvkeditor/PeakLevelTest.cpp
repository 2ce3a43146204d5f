// The peak levels shared with the meters: raising never lowers a held peak, and a meter taking the level
// while the audio thread raises it loses no peak for good: the highest one raised is always seen.

#include "qvkeditor/util/PeakLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

TEST(PeakLevel, RaisingKeepsTheHighestAndTakingClears) {
    Qvk::PeakLevel level{0.0f};
    Qvk::RaisePeakLevel(level, 0.5f);
    Qvk::RaisePeakLevel(level, 0.25f);
    EXPECT_EQ(level.load(), 0.5f);
    Qvk::RaisePeakLevel(level, 0.75f);
    EXPECT_EQ(level.exchange(0.0f), 0.75f);
    EXPECT_EQ(level.load(), 0.0f);
    Qvk::RaisePeakLevel(level, 0.1f);
    EXPECT_EQ(level.load(), 0.1f);
}

TEST(PeakLevel, ConcurrentTakesSeeTheHighestPeak) {
    constexpr int Steps = 200000;
    Qvk::PeakLevel level{0.0f};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        // Rising peaks: the last one is the highest and must reach a meter.
        for (int i = 1; i <= Steps; ++i) {
            Qvk::RaisePeakLevel(level, static_cast<float>(i));
        }
        done = true;
    });
    float seen = 0.0f;
    while (!done.load()) {
        seen = std::max(seen, level.exchange(0.0f));
    }
    audio.join();
    seen = std::max(seen, level.exchange(0.0f));
    EXPECT_EQ(seen, static_cast<float>(Steps));
}

} // namespace
