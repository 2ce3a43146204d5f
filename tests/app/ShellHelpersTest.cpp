#include "app/services/FrameRateSampler.h"
#include "app/services/VirtualKeyName.h"
#include "app/services/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

TEST(VirtualKeyNameTest, NamesKeysAsTheBindingsShowThem) {
    const struct {
        uint8_t code;
        const char* name;
    } cases[] = {
        {0, "[-]"},      {0x67, "[7]"},   {0x60, "[0]"},
        {0x6A, "[*]"},   {0x6E, "[Del]"}, {0x24, "[7]"},
        {37, "←"},       {38, "↑"},       {39, "→"},
        {40, "↓"},       {'A', "A"},      {'Z', "Z"},
        {'0', "0"},      {0xBC, ","},     {0xDB, "["},
        {0x20, "Space"}, {0x0D, "Enter"}, {0x1B, "Esc"},
        {0x70, "F1"},    {0x7B, "F12"},   {0xA1, "Right Shift"},
        {0x11, "Ctrl"},  {1, "<1>"},      {0x07, "<7>"},
        {0xFF, "<255>"}, {0x5B, "<91>"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(std::string(Qvk::GetVirtualKeyName(entry.code).data()), entry.name) << int(entry.code);
    }
}

TEST(WindowPlacementTest, CentresOnTheMonitorWithoutAParent) {
    const Orv::SRectF monitor(0.0f, 0.0f, 1280.0f, 800.0f);
    const Orv::SVec2 position = Qvk::CenterOnMonitor(Orv::SVec2(565.0f, 240.0f), monitor);
    EXPECT_FLOAT_EQ(position.x, 357.5f);
    EXPECT_FLOAT_EQ(position.y, 280.0f);
}

TEST(WindowPlacementTest, CentresOverTheParentAndStaysOnItsMonitor) {
    const Orv::SRectF monitor(0.0f, 0.0f, 1920.0f, 1080.0f);
    const struct {
        const char* what;
        Orv::SVec2 size;
        Orv::SVec2 parentPosition;
        Orv::SVec2 parentSize;
        Orv::SVec2 expected;
    } cases[] = {
        {"inside", {400, 300}, {100, 100}, {1000, 700}, {400, 300}},
        {"as wide as the monitor", {1920, 300}, {100, 100}, {1000, 700}, {0, 300}},
        {"wider than the monitor", {2500, 1200}, {1200, 600}, {700, 400}, {0, 0}},
        {"parent off the right edge", {400, 300}, {1700, 100}, {600, 400}, {1520, 150}},
        {"parent off the top left", {400, 300}, {-900, -700}, {1000, 700}, {0, 0}},
        {"parent off the bottom", {400, 300}, {200, 900}, {600, 600}, {300, 780}},
    };
    for (const auto& entry : cases) {
        const Orv::SVec2 position = Qvk::CenterOverParent(entry.size, entry.parentPosition, entry.parentSize, monitor);
        EXPECT_FLOAT_EQ(position.x, entry.expected.x) << entry.what;
        EXPECT_FLOAT_EQ(position.y, entry.expected.y) << entry.what;
    }
    // A monitor that does not start at the origin (a second monitor to the right).
    const Orv::SVec2 right = Qvk::CenterOverParent(Orv::SVec2(400, 300), Orv::SVec2(1800, 0), Orv::SVec2(200, 200),
                                                   Orv::SRectF(1920.0f, 0.0f, 3840.0f, 1080.0f));
    EXPECT_FLOAT_EQ(right.x, 1920.0f);
    EXPECT_FLOAT_EQ(right.y, 0.0f);
}

TEST(FrameRateSamplerTest, SamplesOncePerThreeSecondsOfPlaying) {
    const struct {
        const char* what;
        std::vector<float> frames; // frame times while playing
        int samples;
        int average;
    } cases[] = {
        {"never playing", {}, 0, 0},
        {"exactly 3 s is not yet a sample", {1.0f, 1.0f, 1.0f}, 0, 0},
        {"59.4 and 60.0 give 60", {3.0f, 1.0f / 59.4f, 3.0f, 1.0f / 60.0f}, 2, 60},
        {"59.4 alone gives 59", {3.0f, 1.0f / 59.4f}, 1, 59},
        {"a half rounds up: 8 and 1 give 5", {3.0f, 0.125f, 3.0f, 1.0f}, 2, 5},
        {"frames without time are skipped", {3.0f, 0.0f, -1.0f, 0.5f}, 1, 2},
    };
    for (const auto& entry : cases) {
        Qvk::FrameRateSampler sampler;
        for (float frame : entry.frames) {
            sampler.addFrame(frame, true);
        }
        EXPECT_EQ(sampler.getSamples().size(), entry.samples) << entry.what;
        EXPECT_EQ(sampler.getAverage(), entry.average) << entry.what;
        for (float sample : sampler.getSamples()) {
            EXPECT_TRUE(std::isfinite(sample)) << entry.what;
        }
    }
}

TEST(FrameRateSamplerTest, IgnoresStoppedFramesAndKeepsAtMostFiveHundredSamples) {
    Qvk::FrameRateSampler sampler;
    for (int i = 0; i < 100; ++i) {
        sampler.addFrame(1.0f, false);
    }
    EXPECT_EQ(sampler.getSamples().size(), 0);
    // An hour and more of playing at 50 frames per second.
    for (int i = 0; i < 50 * 3600 * 2; ++i) {
        sampler.addFrame(0.02f, true);
    }
    EXPECT_EQ(sampler.getSamples().size(), Qvk::FrameRateSampler::MaxSamples);
    EXPECT_EQ(sampler.getAverage(), 50);
}

} // namespace
