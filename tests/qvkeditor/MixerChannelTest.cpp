// Channel pan, volume, mute and solo measured on a mixed block. Each channel's sound comes from an effect
// that writes a constant, so no sound font is needed.
#include "qvkeditor/effect/Effect.h"
#include "qvkeditor/player/ChannelMixer.h"
#include "qvkeditor/project/Channel.h"
#include "qvkeditor/project/Project.h"
#include "tests/qvkeditor/TestProject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qvk;

using QvkTesting::TestProject;

// An effect that writes its level into every frame of both sides, so each channel's output is
// known exactly.
class ConstantSource : public Effect {
public:
    explicit ConstantSource(float level) : m_level(level) {}
    void process(float* left, float* right, int frames) override {
        for (int i = 0; i < frames; ++i) {
            left[i] = m_level;
            right[i] = m_level;
        }
    }

private:
    float m_level;
};

// One channel's settings. In the cases, pan 0 is hard left, 0.5 is centre and 1 is hard right.
struct Strip {
    float pan;
    float volume;
    bool mute;
    bool solo;
};

// Left and right of the first frame with two channels sounding 0.25 and 0.125.
std::pair<float, float> Mix(const Strip& a, const Strip& b) {
    // Each call builds a fresh project, so no channel state carries over between cases.
    TestProject project;
    const float levels[] = {0.25f, 0.125f};
    const Strip strips[] = {a, b};
    for (int i = 0; i < 2; ++i) {
        auto* const channel = new Channel();
        project.addChannel(channel, static_cast<uint32_t>(i));
        channel->addEffect(new ConstantSource(levels[i]));
        channel->setPan(strips[i].pan);
        channel->setVolume(strips[i].volume);
        channel->setMute(strips[i].mute);
        channel->setSolo(strips[i].solo);
    }
    ChannelMixer mixer;
    // The limiter is off so that the summed levels reach the output unchanged.
    mixer.setLimiterEnabled(false);
    std::vector<float> out(2 * 64, 0.0f);
    mixer.render(&project, out.data(), 64, 44100);
    // The output holds 64 frames of left/right pairs. out[126] is the last frame's left, and it
    // must equal the first frame's, so the level stays constant over the block.
    EXPECT_FLOAT_EQ(out[0], out[126]);
    return {out[0], out[1]};
}

TEST(MixerChannelTest, PanVolumeMuteAndSoloShapeTheMix) {
    const Strip centre{0.5f, 1.0f, false, false};
    struct Case {
        const char* name;
        Strip a;
        Strip b;
        float left;
        float right;
    };
    // Centre pan keeps full level on both sides: 0.25 + 0.125 = 0.375. Moving toward one side
    // keeps that side full and scales the other side by twice the distance from it. At pan 0.25,
    // channel a gives 0.125 on the right, so the right side totals 0.25. Soloing a muted channel
    // silences every other channel and the muted one too.
    const Case cases[] = {
        {"both centre", centre, centre, 0.375f, 0.375f},
        {"a hard left", {0.0f, 1.0f, false, false}, centre, 0.375f, 0.125f},
        {"a at 0.25", {0.25f, 1.0f, false, false}, centre, 0.375f, 0.25f},
        {"b hard right", centre, {1.0f, 1.0f, false, false}, 0.25f, 0.375f},
        {"a at half volume", {0.5f, 0.5f, false, false}, centre, 0.25f, 0.25f},
        {"a muted", {0.5f, 1.0f, true, false}, centre, 0.125f, 0.125f},
        {"b soloed", centre, {0.5f, 1.0f, false, true}, 0.125f, 0.125f},
        {"both soloed", {0.5f, 1.0f, false, true}, {0.5f, 1.0f, false, true}, 0.375f, 0.375f},
        {"soloed but muted", {0.5f, 1.0f, true, true}, centre, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto [left, right] = Mix(c.a, c.b);
        EXPECT_FLOAT_EQ(left, c.left) << c.name;
        EXPECT_FLOAT_EQ(right, c.right) << c.name;
    }
}

} // namespace
